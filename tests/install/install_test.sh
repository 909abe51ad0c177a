#!/usr/bin/env bash
# The install of a build folder: its layout under a prefix of its own, every
# edition started from its launcher with a fresh home (as root and as a user
# who cannot write the program folder), the menu entries, and the Debian
# package built from the same build folder.
#   install_test.sh BUILD_DIR WORK_DIR
set -uo pipefail
build=$1
work=$2/install-test
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "SKIPPED: $*"; }

rm -rf "$work"
mkdir -p "$work"
chmod 755 "$work"
# With the Debian tools the package is built first and its own install tree
# (stripped, under usr/) is the one tested: one install, not two.
have_deb_tools() { command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null; }
if have_deb_tools; then
  # zstd: the quickest of the compressions Debian 12's dpkg reads.
  if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" \
    -D CPACK_DEBIAN_COMPRESSION_TYPE=zstd >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
  fi
  prefix=$(echo "$work"/package/_CPack_Packages/Linux/DEB/*/usr)
else
  prefix=$work/prefix
  # Stripped: the test build carries a great deal of debugging information.
  if ! cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: cmake --install"
    exit 1
  fi
fi
lib=$prefix/lib/belvaro

# ---- Layout: one program folder, a launcher per program that links to it.
analysis=(belvaro-a belvaro-b belvaro-f belvaro)
prep=(tessina-a tessina-b tessina-f tessina tessina-k tessina-l)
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
leftovers=$(find "$lib" -name '*.py' -o -name desktop -o -name '*.desktop')
[ -z "$leftovers" ] || fail "not for the program folder: $leftovers"

# ---- Every edition started from its launcher, then closed as a user would.
# The folder a program works in: its edition key under the desktop's data
# folder of the user.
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
listing() { (cd "$lib" && find . -printf '%p %s %T@\n' | sort); }
before=$(listing)

# start AS_USER EXE: runs the launcher with a home of its own; the program
# folder must stay as installed and the per-user folder must be seeded. What
# goes wrong is written to the home's .fail file.
start() {
  local who=$1 exe=$2
  local home=$work/home-$who-$exe
  mkdir -p "$home/run"
  chmod 700 "$home/run"
  local run=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run"
    QT_QPA_PLATFORM=offscreen BELVARO_CLOSE_WHEN_SHOWN=1 ASAN_OPTIONS="${ASAN_OPTIONS:-}"
    LSAN_OPTIONS="${LSAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$prefix/bin/$exe")
  if [ "$who" = user ]; then
    chown -R 65534:65534 "$home"
    run=(setpriv --reuid=65534 --regid=65534 --clear-groups "${run[@]}")
  fi
  "${run[@]}" >"$home.out" 2>&1
  local rc=$?
  local folder=$home/.local/share/Veltrasin/$(key_of "$exe")
  {
    if [ $rc -ne 0 ]; then
      echo "$exe as $who ended with $rc"
      cat "$home.out"
    fi
    [ -f "$folder/$(settings_of "$exe")" ] || echo "$exe as $who: $folder not seeded"
    [ -f "$folder/.shipped" ] || echo "$exe as $who: $folder/.shipped missing"
    [ -f "$folder/Korvhelp_Help.html" ] || echo "$exe as $who: help documents not seeded"
    [ -e "$folder/add1" ] && echo "$exe as $who: add1 copied into $folder"
  } >"$home.fail"
  echo "$exe as $who: exit $rc"
}
users=(root)
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  users+=(user)
else
  skip "starts as a user who cannot write the program folder (needs root and setpriv)"
fi
# Each copy in a home of its own: they may run side by side.
for who in "${users[@]}"; do
  for exe in "${analysis[@]}" "${prep[@]}"; do start "$who" "$exe" & done
done
wait
for f in "$work"/home-*.fail; do
  [ -s "$f" ] && fail "$(cat "$f")"
done
[ "$(listing)" = "$before" ] || fail "a copy changed the program folder"

# ---- Menu entries: one per edition, named as the program names itself.
apps=$prefix/share/applications
declare -A names=(
  [belvaro-a]="Korv Analysis" [belvaro-b]="Long-Term Korv Analysis"
  [belvaro-f]="Small Animal Korv Analysis" [belvaro]="Small Animal LT-Korv Analysis"
  [tessina-a]="Korv File Preparation" [tessina-b]="LT-Korv File Preparation"
  [tessina-f]="Small Animal Korv File Preparation" [tessina]="Small Animal LTKorv File Preparation"
  [tessina-k]="Nodra File Preparation" [tessina-l]="Heart Rate Turbulence Analysis")
for exe in "${!names[@]}"; do
  entry=$apps/$exe.desktop
  grep -qx "Name=${names[$exe]}" "$entry" || fail "$entry: Name is not ${names[$exe]}"
  grep -q "^Exec=$exe\b" "$entry" || fail "$entry: Exec is not $exe"
done
[ "$(ls "$apps" | wc -l)" -eq 10 ] || fail "not 10 menu entries: $(ls "$apps")"
[ "$(grep -l '^MimeType=application/x-belvaro-rri;' "$apps"/*.desktop)" = "$apps/belvaro-a.desktop" ] ||
  fail "RRI files do not open in belvaro-a alone"
for f in share/icons/hicolor/scalable/apps/belvaro.svg share/icons/hicolor/scalable/apps/tessina.svg \
  share/mime/packages/belvaro-rri.xml; do
  [ -f "$prefix/$f" ] || fail "$f missing"
done
if command -v desktop-file-validate >/dev/null; then
  for entry in "$apps"/*.desktop; do
    out=$(desktop-file-validate "$entry" 2>&1)
    [ -z "$out" ] || fail "desktop-file-validate $entry: $out"
  done
  echo "validated $(ls "$apps" | wc -l) menu entries"
else
  skip "menu entries not validated (desktop-file-validate: package desktop-file-utils)"
fi

# ---- The Debian package, from the same build folder.
if have_deb_tools; then
  deb=$(ls "$work"/package/*.deb)
  contents=$(dpkg-deb -c "$deb")
  for f in ./usr/lib/belvaro/add1 ./usr/lib/belvaro/belvaro-a ./usr/lib/belvaro/.installed \
    ./usr/lib/belvaro/RRIsamples/100.RRI ./usr/share/applications/belvaro-a.desktop \
    ./usr/share/mime/packages/belvaro-rri.xml ./usr/share/icons/hicolor/scalable/apps/belvaro.svg; do
    grep -q " $f\$" <<<"$contents" || fail "package lacks $f"
  done
  grep -q " ./usr/bin/tessina-l -> ../lib/belvaro/tessina-l\$" <<<"$contents" ||
    fail "package lacks the launcher link tessina-l"
  grep -q " ./usr/lib/belvaro/make_" <<<"$contents" && fail "package holds a generator script"
  depends=$(dpkg-deb -f "$deb" Depends)
  for p in libqt6widgets6 libqt6printsupport6 libqt6svg6 libqcustomplot2.1-qt6 libfftw3-single3 \
    libfftw3-double3 libc6; do
    grep -q "\b$p\b" <<<"$depends" || fail "Depends lacks $p: $depends"
  done
  echo "package $(basename "$deb"): $(grep -c . <<<"$contents") entries; Depends: $depends"
else
  skip "Debian package not built (dpkg-deb and dpkg-shlibdeps: package dpkg-dev)"
fi

if [ $failures -eq 0 ]; then
  rm -rf "$work"
  echo "install test passed"
fi
exit $((failures > 0))
