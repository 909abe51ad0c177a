#!/usr/bin/env bash
# The install as users get it. A Release build of the programs, made here (in
# BUILD_DIR/install-release, kept for the next run), is
#  - installed into a prefix of its own the way `scripts/install --prefix`
#    does it: layout, menu entries naming the launchers by full path, the RRI
#    file type registered; every edition started from its launcher on a
#    virtual X display (as root and as a user who cannot write the program
#    folder), where any window but the main one fails the start, and closed
#    as a user closes it; as root with another user's home, refused with one
#    box, leaving that home as it was; then removed by its uninstall, which
#    must leave the prefix as it was;
#  - packed as the Debian package, whose contents and control fields are
#    checked;
#  - upgraded: the package of version N unpacked, started by a user who then
#    changes files, the package of version N+1 unpacked over it and started
#    again: the shipped files in the user's folder are brought up to date and
#    the user's own are kept.
#   install_test.sh SOURCE_DIR BUILD_DIR WORK_DIR GENERATOR CXX_COMPILER [LAUNCHER]
#   (as root, WORK_DIR is not used)
set -uo pipefail
src=$1
release=$2/install-release
work=$3/install-test
generator=$4
cxx=$5
launcher=${6:-}
here=$src/tests/install
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skipped=0
skip() { echo "SKIPPED: $*"; skipped=$((skipped + 1)); }
# Ends the test: 1 when anything failed, else 77 (skipped, for ctest) when a
# part could not run here, else 0.
finish() {
  [ $failures -eq 0 ] || exit 1
  rm -rf "$work"
  if [ $skipped -gt 0 ]; then
    echo "install test passed, with $skipped part(s) skipped"
    exit 77
  fi
  echo "install test passed"
  exit 0
}
# Only a program that hangs meets these; no result depends on speed.
backstop=600

# Root installs only where no other user can change a folder above the prefix
# (a clone of theirs, say): as root, the test runs in a folder of root's.
if [ "$(id -u)" -eq 0 ]; then
  work=$(mktemp -d -t install-test.XXXXXX)
else
  rm -rf "$work"
  mkdir -p "$work"
fi
chmod 755 "$work"

analysis=(belvaro-a belvaro-b belvaro-f belvaro)
prep=(tessina-a tessina-b tessina-f tessina tessina-k tessina-l)
# The name of each edition's menu entry: the title of its main window.
declare -A names=(
  [belvaro-a]="Korv Analysis" [belvaro-b]="Long-Term Korv Analysis"
  [belvaro-f]="Small Animal Korv Analysis" [belvaro]="Small Animal LT-Korv Analysis"
  [tessina-a]="Korv File Preparation" [tessina-b]="LT-Korv File Preparation"
  [tessina-f]="Small Animal Korv File Preparation" [tessina]="Small Animal LTKorv File Preparation"
  [tessina-k]="Nodra File Preparation" [tessina-l]="Heart Rate Turbulence Analysis")

# ---- The Release build, version N or (ON) N+1: only the installed programs.
build_release() {
  local jobs=()
  [ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] || jobs=(--parallel "$(nproc)")
  cmake -S "$src" -B "$release" -G "$generator" -DCMAKE_BUILD_TYPE=Release -DBELVARO_TESTS=OFF \
    -DBELVARO_BENCH=OFF -DCMAKE_CXX_COMPILER="$cxx" ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"} \
    -DCMAKE_PROJECT_INCLUDE="$here/next_version.cmake" -DBELVARO_TEST_NEXT_VERSION="$1" \
    >"$work/release-$1.log" 2>&1 &&
    cmake --build "$release" --target "${analysis[@]}" "${prep[@]}" add1 "${jobs[@]}" \
      >>"$work/release-$1.log" 2>&1 || {
    cat "$work/release-$1.log"
    echo "FAIL: the Release build (next version $1)"
    exit 1
  }
}
started=$(date +%s)
build_release OFF
echo "Release build: $(($(date +%s) - started)) s"

# ---- A virtual X display for the starts.
have_display_tools() {
  command -v Xvfb >/dev/null && /usr/bin/python3 -c 'import Xlib' 2>/dev/null
}
display_ok=
if have_display_tools; then
  mkfifo "$work/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null' EXIT
  # Xvfb writes its display number once it takes connections.
  read -r number <"$work/display"
  if [ -n "$number" ]; then
    export DISPLAY=:$number
    display_ok=1
  else
    cat "$work/xvfb.log"
    fail "Xvfb did not start"
  fi
else
  skip "programs not started (Xvfb and python3-xlib: packages xvfb, python3-xlib)"
fi

# The folder a program works in: its edition key under the user's data folder.
key_of() {
  case $1 in
    *-a | tessina-k | tessina-l) echo Korv ;;
    *-b) echo LT-Korv ;;
    *-f) echo SA-Korv ;;
    belvaro | tessina) echo SA-LTKorv ;;
  esac
}
settings_of() {
  case $1 in
    belvaro-a | belvaro-b) echo DUDAraziv.cfg ;;
    belvaro-f | belvaro) echo sKorvSys.cfg ;;
    tessina-f | tessina) echo saRRsys.cfg ;;
    *) echo DIrizuru.cfg ;;
  esac
}
# "root", or "self" for the user who runs the test.
users=(root)
[ "$(id -u)" -eq 0 ] || users=(self)
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  users+=(user)
else
  skip "starts as a user who cannot write the program folder (needs root and setpriv)"
fi

# run_start WHO EXE BIN HOME: starts BIN/EXE in HOME on the display and closes
# its main window; the outcome goes to HOME.out, what is wrong to HOME.fail.
# Root starts with a lab's umask 002 (or root_umask): what it makes its group
# may write.
run_start() (
  local who=$1 exe=$2 bin=$3 home=$4
  [ "$who" != root ] || umask "${root_umask:-002}"
  mkdir -p "$home/run"
  chmod 700 "$home/run"
  local run=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run" DISPLAY="$DISPLAY"
    QT_QPA_PLATFORM=xcb "$bin/$exe")
  if [ "$who" = user ]; then
    chown -R 65534:65534 "$home"
    run=(setpriv --reuid=65534 --regid=65534 --clear-groups "${run[@]}")
  fi
  /usr/bin/python3 "$here/start_program.py" "${names[$exe]}" "$backstop" "${run[@]}" \
    >"$home.out" 2>&1
  local rc=$?
  local folder=$home/.local/share/Veltrasin/$(key_of "$exe")
  {
    if [ $rc -ne 0 ]; then
      echo "$exe as $who: the start failed"
      cat "$home.out"
    fi
    [ -f "$folder/$(settings_of "$exe")" ] || echo "$exe as $who: $folder not seeded"
    [ -f "$folder/.shipped" ] || echo "$exe as $who: $folder/.shipped missing"
    [ -f "$folder/Korvhelp_Help.html" ] || echo "$exe as $who: help documents not seeded"
    [ -e "$folder/add1" ] && echo "$exe as $who: add1 copied into $folder"
    [ -e "$folder/README.md" ] && echo "$exe as $who: a developers' note copied into $folder"
  } >"$home.fail"
  echo "$exe as $who: exit $rc"
)

# run_refused EXE HOME: starts BIN/EXE as root with another user's HOME and
# runtime folder (as sudo -E leaves them) on the display: its one box says
# why it does not start, and HOME is as it was, every file's bytes, owner,
# mode and time; what is wrong to HOME.fail.
owned_state() {
  (cd "$1" && find . -printf '%p %y %m %u:%g %T@ %l\n' | sort && find . -type f -exec md5sum {} + | sort)
}
run_refused() {
  local exe=$1 bin=$2 home=$3 before rc
  before=$(owned_state "$home")
  /usr/bin/python3 "$here/start_program.py" "${names[$exe]}" "$backstop" env -i PATH=/usr/bin:/bin \
    HOME="$home" XDG_RUNTIME_DIR="$home/run" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb "$bin/$exe" \
    >"$home.out" 2>&1
  rc=$?
  {
    if [ $rc -eq 0 ] || ! grep -q "a window other than the main window showed" "$home.out"; then
      echo "$exe as root with another user's home: not refused"
      cat "$home.out"
    fi
    grep -qF "Nothing has been made or changed." "$home.out" ||
      echo "$exe as root with another user's home: did not say why: $(cat "$home.out")"
    [ "$(owned_state "$home")" = "$before" ] ||
      echo "$exe as root changed another user's home: $(diff <(echo "$before") <(owned_state "$home"))"
  } >"$home.fail"
  echo "$exe as root with another user's home: exit $rc"
}

# ---- The install into a prefix, which already holds files of others.
prefix=$work/prefix
mkdir -p "$prefix/bin" "$prefix/share/applications" "$prefix/share/doc/other"
echo "#!/bin/sh" >"$prefix/bin/other"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' \
  >"$prefix/share/applications/other.desktop"
echo "notes" >"$prefix/share/doc/other/notes"
state() { (cd "$1" && find . -printf '%p %y %m %l\n' | sort && find . -type f -exec md5sum {} + | sort); }
prefix_before=$(state "$prefix")
if ! "$src/packaging/install-prefix" "$release" "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: packaging/install-prefix"
  exit 1
fi
lib=$prefix/lib/belvaro

for exe in "${analysis[@]}" "${prep[@]}"; do
  [ -x "$lib/$exe" ] || fail "$lib/$exe missing"
  link=$prefix/bin/$exe
  [ -L "$link" ] || fail "$link is no link"
  [ "$(readlink -f "$link")" = "$(readlink -f "$lib/$exe")" ] || fail "$link does not lead to $lib/$exe"
done
for f in add1 .installed DUDAraziv.cfg DUDAraziv.dfl sKorvSys.dfl saadcomm.dfl DIrizuru.dfl \
  saRRcus.dfl Korvhelp_Help.html SA-LTKorvFPhelp_Help.html CZF.pdf RRIsamples/100.RRI \
  RRIsamples/14046.RRI; do
  [ -e "$lib/$f" ] || fail "$lib/$f missing"
done
[ -x "$lib/add1" ] || fail "add1 is not executable"
leftovers=$(find "$lib" -name '*.py' -o -name desktop -o -name '*.desktop' -o -name README.md)
[ -z "$leftovers" ] || fail "not for the program folder: $leftovers"
for f in share/doc/belvaro/copyright share/doc/belvaro/changelog.Debian.gz; do
  [ -f "$prefix/$f" ] || fail "$f missing"
done

# Menu entries: one per edition, named as the program names itself, starting
# the launcher by its full path.
apps=$prefix/share/applications
for exe in "${!names[@]}"; do
  entry=$apps/$exe.desktop
  args=
  [[ $exe = belvaro* ]] && args=" %f"
  grep -qx "Name=${names[$exe]}" "$entry" || fail "$entry: Name is not ${names[$exe]}"
  grep -qxF "Exec=$prefix/bin/$exe$args" "$entry" || fail "$entry: Exec is not $prefix/bin/$exe$args"
  grep -qxF "TryExec=$prefix/bin/$exe" "$entry" || fail "$entry: TryExec is not $prefix/bin/$exe"
done
[ "$(ls "$apps"/belvaro*.desktop "$apps"/tessina*.desktop | wc -l)" -eq 10 ] ||
  fail "not 10 menu entries: $(ls "$apps")"
[ "$(grep -l '^MimeType=application/x-belvaro-rri;' "$apps"/*.desktop)" = "$apps/belvaro-a.desktop" ] ||
  fail "RRI files do not open in belvaro-a alone"
for f in share/icons/hicolor/scalable/apps/belvaro.svg share/icons/hicolor/scalable/apps/tessina.svg \
  share/mime/packages/belvaro-rri.xml; do
  [ -f "$prefix/$f" ] || fail "$f missing"
done
if command -v desktop-file-validate >/dev/null; then
  for entry in "$apps"/belvaro*.desktop "$apps"/tessina*.desktop; do
    out=$(desktop-file-validate "$entry" 2>&1)
    [ -z "$out" ] || fail "desktop-file-validate $entry: $out"
  done
else
  skip "menu entries not validated (desktop-file-validate: package desktop-file-utils)"
fi
# The registration: the file type in the prefix's database, and edition 'a'
# as the program for it.
if command -v update-mime-database >/dev/null; then
  [ -f "$prefix/share/mime/mime.cache" ] || fail "no file-type database in $prefix/share/mime"
  grep -q ':application/x-belvaro-rri:\*\.rri' "$prefix/share/mime/globs2" 2>/dev/null ||
    fail "the RRI file type is not registered in $prefix/share/mime"
else
  skip "file type not registered (update-mime-database: package shared-mime-info)"
fi
if command -v update-desktop-database >/dev/null; then
  grep -qx 'application/x-belvaro-rri=belvaro-a.desktop;' "$apps/mimeinfo.cache" 2>/dev/null ||
    fail "RRI files are not given to belvaro-a in $apps/mimeinfo.cache"
fi

# Every edition started from its launcher, each copy in a home of its own
# (they may run side by side).
listing() { (cd "$lib" && find . -printf '%p %s %T@\n' | sort); }
program_folder=$(listing)
if [ -n "$display_ok" ]; then
  starts=()
  for who in "${users[@]}"; do
    for exe in "${analysis[@]}" "${prep[@]}"; do
      run_start "$who" "$exe" "$prefix/bin" "$work/home-$who-$exe" &
      starts+=($!)
    done
  done
  # Root with another user's home: a fresh one, and one whose folder and
  # registry are there.
  if [ "${users[-1]}" = user ]; then
    for exe in belvaro-a tessina-a; do
      home=$work/home-other-$exe
      mkdir -p "$home/run"
      chmod 700 "$home/run"
      if [ "$exe" = tessina-a ]; then
        mkdir -p "$home/.local/share/Veltrasin/Korv" "$home/.config/Veltrasin"
        cp "$lib"/*.cfg "$lib"/*.dfl "$home/.local/share/Veltrasin/Korv/"
        printf '[General]\nProduct version=0.9\n' >"$home/.config/Veltrasin/Korv.conf"
      fi
      chown -R 65534:65534 "$home"
      run_refused "$exe" "$prefix/bin" "$home" &
      starts+=($!)
    done
  fi
  wait "${starts[@]}"
  for f in "$work"/home-*.fail; do
    [ -s "$f" ] && fail "$(cat "$f")"
  done
  # Root's second start, in the folders its first one made under umask 002.
  if [ "${users[0]}" = root ]; then
    starts=()
    for exe in belvaro-a tessina-a; do
      run_start root "$exe" "$prefix/bin" "$work/home-root-$exe" &
      starts+=($!)
    done
    wait "${starts[@]}"
    for exe in belvaro-a tessina-a; do
      [ -s "$work/home-root-$exe.fail" ] && fail "second start: $(cat "$work/home-root-$exe.fail")"
    done
    # Root under the umask 000, as some containers and scripts set it: its
    # first start makes nothing another user can write, so its second works.
    for round in first second; do
      starts=()
      for exe in belvaro-a tessina-a; do
        mkdir -p -m 755 "$work/home-root000-$exe"
        root_umask=000 run_start root "$exe" "$prefix/bin" "$work/home-root000-$exe" &
        starts+=($!)
      done
      wait "${starts[@]}"
      for exe in belvaro-a tessina-a; do
        [ -s "$work/home-root000-$exe.fail" ] &&
          fail "umask 000, $round start: $(cat "$work/home-root000-$exe.fail")"
        open=$(find "$work/home-root000-$exe" -perm -o+w ! -type l)
        [ -z "$open" ] || fail "umask 000, $round start of $exe made these writable by every user: $open"
      done
    done
  fi
fi
[ "$(listing)" = "$program_folder" ] || fail "a copy changed the program folder"

# Removed by one command, which leaves the prefix as it was.
if ! "$prefix/share/belvaro/uninstall" >"$work/uninstall.log" 2>&1; then
  cat "$work/uninstall.log"
  fail "the uninstall failed"
fi
prefix_after=$(state "$prefix")
[ "$prefix_after" = "$prefix_before" ] ||
  fail "the uninstall did not leave the prefix as it was: $(diff <(echo "$prefix_before") <(echo "$prefix_after"))"

# ---- The Debian package, version N.
have_deb_tools() { command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; }
if ! have_deb_tools; then
  skip "Debian package not built nor upgraded (dpkg-deb and dpkg-shlibdeps: package dpkg-dev)"
  finish
fi
# package VERSION_KIND: builds the package of the Release build into work/VERSION_KIND.
package() {
  if ! cpack --config "$release/CPackConfig.cmake" -G DEB -B "$work/$1" >"$work/cpack-$1.log" 2>&1; then
    cat "$work/cpack-$1.log"
    echo "FAIL: cpack -G DEB ($1)"
    exit 1
  fi
  ls "$work/$1"/belvaro_*.deb
}
deb=$(package this)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/lib/belvaro/add1 ./usr/lib/belvaro/belvaro-a ./usr/lib/belvaro/.installed \
  ./usr/lib/belvaro/RRIsamples/100.RRI ./usr/share/applications/belvaro-a.desktop \
  ./usr/share/mime/packages/belvaro-rri.xml ./usr/share/icons/hicolor/scalable/apps/belvaro.svg \
  ./usr/share/doc/belvaro/copyright ./usr/share/doc/belvaro/changelog.Debian.gz; do
  grep -q " $f\$" <<<"$contents" || fail "package lacks $f"
done
grep -q " ./usr/bin/tessina-l -> ../lib/belvaro/tessina-l\$" <<<"$contents" ||
  fail "package lacks the launcher link tessina-l"
grep -E " ./usr/lib/belvaro/(.*/)?(make_.*|README\.md)\$" <<<"$contents" &&
  fail "package holds a generator script or a developers' note"
# The triggers make the caches; the package brings none.
grep -E "mime\.cache|mimeinfo\.cache" <<<"$contents" && fail "package holds a cache"
entry=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/applications/belvaro-a.desktop)
grep -qx "Exec=/usr/bin/belvaro-a %f" <<<"$entry" || fail "package's belvaro-a.desktop: $entry"
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libqt6printsupport6 libqt6svg6 libqcustomplot2.1-qt6 libfftw3-double3 libc6; do
  grep -q "\b$p\b" <<<"$depends" || fail "Depends lacks $p: $depends"
done
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 4 ] ||
  fail "no description beyond the summary: $(dpkg-deb -f "$deb" Description)"
version=$(dpkg-deb -f "$deb" Version)
changelog=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/belvaro/changelog.Debian.gz | gzip -dc)
[[ $changelog = "belvaro ($version) "* ]] || fail "changelog does not begin with version $version"
echo "package $(basename "$deb"): $(grep -c . <<<"$contents") entries; Depends: $depends"

# ---- The upgrade: version N installed, a user's start, the user's changes,
# version N+1 installed over it, the user's next start.
if [ -z "$display_ok" ]; then
  finish
fi
system=$work/system
dpkg-deb -x "$deb" "$system"
lib=$system/usr/lib/belvaro
# Version N's shipped files, made to differ from N+1's, so that a refresh shows.
for f in DUDAraziv.dfl DIrizuru.dfl Korvhelp_Help.html KorvFPhelp_Help.html CZF.pdf \
  RRIsamples/100.rec RRIsamples/14046.rec; do
  echo "as shipped by version N" >>"$lib/$f"
done
who=${users[-1]}
upgrade_homes=()
for exe in belvaro-a tessina-a; do
  home=$work/upgrade-$exe
  upgrade_homes+=("$home")
  run_start "$who" "$exe" "$system/usr/bin" "$home"
  [ -s "$home.fail" ] && fail "version N: $(cat "$home.fail")"
  # The user's changes: settings files, a preference set, an example, a file of their own.
  folder=$home/.local/share/Veltrasin/Korv
  sed -i 's/^Report format=0/Report format=1/' "$folder/DUDAraziv.cfg"
  sed -i 's/^time axis format=0/time axis format=1/' "$folder/DIrizuru.cfg"
  sed -i '1s/^56575/56574/' "$folder/presenta.cfg"
  echo "changed by the user" >>"$folder/RRIsamples/14046.rec"
  echo "the user's own" >"$folder/mine.txt"
  mkdir -p "$work/kept-$exe"
  for f in DUDAraziv.cfg DIrizuru.cfg presenta.cfg RRIsamples/14046.rec mine.txt; do
    cp "$folder/$f" "$work/kept-$exe/${f//\//_}"
  done
done
build_release ON
next=$(package next)
next_version=$(dpkg-deb -f "$next" Version)
[ "$next_version" != "$version" ] || fail "the next version is $version too"
dpkg-deb -x "$next" "$system"
for exe in belvaro-a tessina-a; do
  home=$work/upgrade-$exe
  folder=$home/.local/share/Veltrasin/Korv
  run_start "$who" "$exe" "$system/usr/bin" "$home"
  [ -s "$home.fail" ] && fail "version N+1: $(cat "$home.fail")"
  for f in DUDAraziv.dfl DIrizuru.dfl Korvhelp_Help.html KorvFPhelp_Help.html CZF.pdf RRIsamples/100.rec; do
    cmp -s "$folder/$f" "$lib/$f" || fail "$exe as $who: $f not brought up to date"
  done
  for f in DUDAraziv.cfg DIrizuru.cfg presenta.cfg RRIsamples/14046.rec mine.txt; do
    cmp -s "$folder/$f" "$work/kept-$exe/${f//\//_}" || fail "$exe as $who: the user's $f not kept"
    cmp -s "$folder/$f" "$lib/$f" && fail "$exe as $who: the user's $f is as shipped: no change to keep"
  done
  [ "$(head -n1 "$folder/.shipped")" = "$(cat "$lib/.installed")" ] ||
    fail "$exe as $who: .shipped names $(head -n1 "$folder/.shipped"), not $(cat "$lib/.installed")"
done
echo "upgraded $version to $next_version as $who"

finish
