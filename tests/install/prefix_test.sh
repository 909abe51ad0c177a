#!/usr/bin/env bash
# The install into a prefix (packaging/install-prefix) and its uninstall, on
# stand-in build folders whose install holds a few files in the real layout:
# an empty prefix, what stands in the install's way, a folder that is a link,
# files changed after the install, and records that would lead out of the
# prefix or that someone else wrote, launchers, an uninstall that cannot
# finish, root's refusal of a prefix that another user can change and the
# command it advises, and files marked set-user-ID or set-group-ID. Cases that need root show as skipped (77)
# without it.
#   prefix_test.sh SOURCE_DIR WORK_DIR   (as root, WORK_DIR is not used)
set -uo pipefail
src=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skipped=0
# Root installs only where no other user can change a folder above the prefix
# (a clone of theirs, say): as root, the cases run in a folder of root's.
if [ "$(id -u)" -eq 0 ]; then
  work=$(mktemp -d -t install-prefix-test.XXXXXX)
else
  work=${2:?usage: prefix_test.sh SOURCE_DIR WORK_DIR}/install-prefix-test
  rm -rf "$work"
  mkdir -p "$work"
fi
chmod 755 "$work"

# stand_in NAME TESSINA DESKTOP [EXTRA...]: the build folder work/NAME, whose
# install holds a launcher link and its program, a menu entry with the RRI
# type, the file type and a document, and any EXTRA path given (a file
# naming itself).
stand_in() {
  local b=$work/$1 content=$work/$1/content
  mkdir -p "$content"/{bin,lib/belvaro,share/applications,share/mime/packages,share/doc/belvaro}
  echo "$2" >"$content/lib/belvaro/tessina"
  chmod 755 "$content/lib/belvaro/tessina"
  ln -s ../lib/belvaro/tessina "$content/bin/tessina"
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=tessina\nMimeType=application/x-belvaro-rri;\n' \
    "$3" >"$content/share/applications/belvaro-a.desktop"
  cp "$src/data/desktop/belvaro-rri.xml" "$content/share/mime/packages/"
  echo "copyright" >"$content/share/doc/belvaro/copyright"
  shift 3
  for f in "$@"; do
    mkdir -p "$(dirname "$content/$f")"
    echo "$f" >"$content/$f"
  done
  echo "file(INSTALL \"$content/\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}\" USE_SOURCE_PERMISSIONS)" \
    >"$b/cmake_install.cmake"
}
stand_in one "version 1" "Korv Analysis" lib/belvaro/gone.dfl share/applications/belvaro-x.desktop
stand_in two "version 2" "Korv Analysis"
stand_in dead "version 2" "Korv Analysis"
ln -s ../lib/belvaro/gone "$work/dead/content/bin/nowhere"

state() { (cd "$1" && find . -printf '%p %y %m %l\n' | sort && find . -type f -exec md5sum {} + | sort); }
# run NAME COMMAND...: the output to work/NAME.log; the exit status.
run() {
  local name=$1
  shift
  "$@" >"$work/$name.log" 2>&1
}
# refused NAME BEFORE DIR WHAT...: the run NAME failed, left DIR as BEFORE
# and named each WHAT.
refused() {
  local name=$1 before=$2 dir=$3 rc=$4
  shift 4
  [ "$rc" -ne 0 ] || fail "$name: went ahead"
  [ "$(state "$dir")" = "$before" ] || fail "$name: changed $dir"
  for what in "$@"; do
    grep -qF -- "$what" "$work/$name.log" || fail "$name: does not name $what: $(cat "$work/$name.log")"
  done
}
install_prefix() { "$src/packaging/install-prefix" "$work/$1" "$2"; }
# A fresh prefix holding a file of someone else's.
fresh() {
  rm -rf "$1"
  mkdir -p "$1/bin"
  echo "#!/bin/sh" >"$1/bin/other"
}

# ---- A user's own launcher and a customised menu entry stand at the
# install's paths: nothing installed, both named. A file just as the install
# would make it is in no one's way.
prefix=$work/prefix
fresh "$prefix"
mkdir -p "$prefix/share/applications" "$prefix/share/doc/belvaro"
echo "#!/bin/sh" >"$prefix/bin/tessina"
printf '[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n' >"$prefix/share/applications/belvaro-a.desktop"
echo "copyright" >"$prefix/share/doc/belvaro/copyright"
before=$(state "$prefix")
run in-the-way install_prefix one "$prefix"
refused in-the-way "$before" "$prefix" $? "$prefix/bin/tessina" "$prefix/share/applications/belvaro-a.desktop"
grep -qF "$prefix/share/doc/belvaro/copyright" "$work/in-the-way.log" &&
  fail "in-the-way: names a file as the install makes it"

# ---- The prefix's share folder is a link to another disk: it stays a link,
# the files go through it, and the uninstall leaves both as they were.
fresh "$prefix"
other=$work/other-disk
mkdir -p "$other/fonts"
echo "font" >"$other/fonts/mine.ttf"
ln -s "$other" "$prefix/share"
before=$(state "$prefix")
other_before=$(state "$other")
run linked-share install_prefix one "$prefix" || fail "linked-share: $(cat "$work/linked-share.log")"
[ -L "$prefix/share" ] || fail "linked-share: share is no longer a link"
[ -f "$other/applications/belvaro-a.desktop" ] || fail "linked-share: no menu entry on the other disk"
run linked-share-uninstall "$prefix/share/belvaro/uninstall" ||
  fail "linked-share: uninstall: $(cat "$work/linked-share-uninstall.log")"
[ "$(state "$prefix")" = "$before" ] || fail "linked-share: the uninstall did not leave the prefix as it was"
[ "$(state "$other")" = "$other_before" ] || fail "linked-share: the uninstall did not leave the other disk as it was"

# ---- A prefix named through links that grow at each step (a -> b, b ->
# a/d/x), on which the system gives up: refused at once, nothing made.
mkdir -p "$work/chain"
ln -s b "$work/chain/a"
ln -s a/d/x "$work/chain/b"
before=$(state "$work/chain")
run chain install_prefix one "$work/chain/a/prefix"
refused chain "$before" "$work/chain" $? \
  "$work/chain/a/prefix cannot be looked at: too many levels of symbolic links"

# ---- An empty prefix, which walked would be the folder the install is
# started in: refused, nothing made there.
mkdir "$work/scratch"
before=$(state "$work/scratch")
(cd "$work/scratch" && run empty install_prefix one "")
refused empty "$before" "$work/scratch" $? "The prefix is empty: name the folder to install into."

# ---- The prefix's bin is a link to a folder elsewhere (a dotfiles folder):
# the launcher starts its program; one that leads nowhere fails the install,
# which names it, and the uninstall removes what it put there.
fresh "$prefix"
rm -rf "$work/realbin"
mv "$prefix/bin" "$work/realbin"
ln -s "$work/realbin" "$prefix/bin"
before=$(state "$prefix")
realbin_before=$(state "$work/realbin")
run linked-bin install_prefix one "$prefix" || fail "linked-bin: $(cat "$work/linked-bin.log")"
[ "$prefix/bin/tessina" -ef "$prefix/lib/belvaro/tessina" ] ||
  fail "linked-bin: $prefix/bin/tessina does not lead to the program: $(ls -l "$work/realbin")"
run dead install_prefix dead "$prefix"
rc=$?
[ $rc -ne 0 ] || fail "dead: a launcher that leads nowhere, and the install succeeded"
grep -q "^Installed" "$work/dead.log" && fail "dead: says it installed: $(cat "$work/dead.log")"
for what in "$prefix/bin/nowhere" "$prefix/share/belvaro/uninstall removes it"; do
  grep -qF -- "$what" "$work/dead.log" || fail "dead: does not name $what: $(cat "$work/dead.log")"
done
grep -qF "$prefix/bin/tessina" "$work/dead.log" && fail "dead: names a launcher that starts"
run linked-bin-uninstall "$prefix/share/belvaro/uninstall" ||
  fail "linked-bin: uninstall: $(cat "$work/linked-bin-uninstall.log")"
[ "$(state "$prefix")" = "$before" ] || fail "linked-bin: the uninstall did not leave the prefix as it was"
[ "$(state "$work/realbin")" = "$realbin_before" ] ||
  fail "linked-bin: the uninstall did not leave the linked bin as it was"

# ---- Files the user changed after the install: an upgrade keeps the one it
# no longer has, stops at the one it would replace; the uninstall keeps it and
# removes the rest.
fresh "$prefix"
before=$(state "$prefix")
run changed install_prefix one "$prefix" || fail "changed: $(cat "$work/changed.log")"
entry=$prefix/share/applications/belvaro-x.desktop
echo "# the user's" >>"$entry"
run changed-upgrade install_prefix two "$prefix" || fail "changed: upgrade: $(cat "$work/changed-upgrade.log")"
[ -f "$entry" ] && grep -q "the user's" "$entry" || fail "changed: the upgrade removed the user's $entry"
grep -qF "Kept $entry" "$work/changed-upgrade.log" || fail "changed: the upgrade does not name $entry"
[ -e "$prefix/lib/belvaro/gone.dfl" ] && fail "changed: the upgrade kept a file the new version lacks"
grep -qx "version 2" "$prefix/lib/belvaro/tessina" || fail "changed: not upgraded"
entry=$prefix/share/applications/belvaro-a.desktop
echo "# the user's" >>"$entry"
changed=$(state "$prefix")
run changed-again install_prefix two "$prefix"
refused changed-again "$changed" "$prefix" $? "$entry"
run changed-uninstall "$prefix/share/belvaro/uninstall" || fail "changed: uninstall: $(cat "$work/changed-uninstall.log")"
grep -qF "$entry" "$work/changed-uninstall.log" || fail "changed: the uninstall does not name $entry"
# Left: the user's files (and the menu's cache, which names the type of a
# menu entry left).
left=$(cd "$prefix" && find . ! -type d ! -name mimeinfo.cache | sort)
[ "$left" = "$(printf '%s\n' ./bin/other ./share/applications/belvaro-{a,x}.desktop)" ] ||
  fail "changed: the uninstall did not leave the user's files alone: $left"

# ---- A record of the version before, without checksums: an upgrade takes
# the files of the program's own folders as the earlier install's, and a
# menu entry only as the new version makes it.
fresh "$prefix"
run old-record install_prefix one "$prefix" || fail "old-record: $(cat "$work/old-record.log")"
record=$prefix/share/belvaro/installed-files
old_record() {
  sed -i -E 's/^file (link:)?[0-9a-f]{64} /file /' "$record"
  echo "file share/belvaro/installed-files" >>"$record"
}
old_record
run old-record-upgrade install_prefix two "$prefix" || fail "old-record: upgrade: $(cat "$work/old-record-upgrade.log")"
grep -qx "version 2" "$prefix/lib/belvaro/tessina" || fail "old-record: not upgraded"
old_record
echo "# the user's" >>"$prefix/share/applications/belvaro-a.desktop"
changed=$(state "$prefix")
run old-record-changed install_prefix two "$prefix"
refused old-record-changed "$changed" "$prefix" $? "$prefix/share/applications/belvaro-a.desktop"

# ---- An uninstall that cannot finish says what failed and what is left,
# keeps its record and itself, and a second run, once that is mended,
# finishes: share/mime was there before the install and lost its packages
# folder since; share/applications cannot be written (by its owner: root
# could write it all the same).
# uninstall_failed NAME RC WHAT...: the run NAME of the uninstall failed,
# said so, named each WHAT and the second run, and kept the record and itself.
uninstall_failed() {
  local name=$1 rc=$2
  shift 2
  [ "$rc" -ne 0 ] || fail "$name: the uninstall succeeded"
  grep -q "^Removed the install" "$work/$name.log" && fail "$name: says it removed the install"
  for what in "$record" "$prefix/share/belvaro/uninstall again" "$@"; do
    grep -qF -- "$what" "$work/$name.log" || fail "$name: does not name $what: $(cat "$work/$name.log")"
  done
  [ -f "$record" ] && [ -x "$prefix/share/belvaro/uninstall" ] || fail "$name: the record or the uninstall is gone"
}
as_owner=()
[ "$(id -u)" -ne 0 ] || as_owner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
if command -v update-mime-database >/dev/null; then
  fresh "$prefix"
  mkdir -p "$prefix/share/mime"
  run mime-gone install_prefix one "$prefix" || fail "mime-gone: $(cat "$work/mime-gone.log")"
  rm -rf "$prefix/share/mime/packages"
  run mime-gone-uninstall "$prefix/share/belvaro/uninstall"
  uninstall_failed mime-gone-uninstall $? "update-mime-database $prefix/share/mime" "packages' does not exist"
  mkdir "$prefix/share/mime/packages"
  run mime-gone-again "$prefix/share/belvaro/uninstall" || fail "mime-gone: again: $(cat "$work/mime-gone-again.log")"
  left=$(cd "$prefix" && find . ! -path './share/mime/*' | sort)
  [ "$left" = "$(printf '%s\n' . ./bin ./bin/other ./share ./share/mime)" ] ||
    fail "mime-gone: the second run did not remove the install: $left"
else
  echo "SKIPPED: an uninstall that stops in update-mime-database (package shared-mime-info)"
  skipped=1
fi
fresh "$prefix"
[ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$prefix"
before=$(state "$prefix")
run apps-locked "${as_owner[@]}" "$src/packaging/install-prefix" "$work/one" "$prefix" ||
  fail "apps-locked: $(cat "$work/apps-locked.log")"
chmod a-w "$prefix/share/applications"
run apps-locked-uninstall "${as_owner[@]}" "$prefix/share/belvaro/uninstall"
uninstall_failed apps-locked-uninstall $? "$prefix/share/applications/belvaro-a.desktop" \
  "update-desktop-database -q $prefix/share/applications"
chmod u+w "$prefix/share/applications"
run apps-locked-again "${as_owner[@]}" "$prefix/share/belvaro/uninstall" ||
  fail "apps-locked: again: $(cat "$work/apps-locked-again.log")"
[ "$(state "$prefix")" = "$before" ] || fail "apps-locked: the second run did not remove the install"

# ---- A record whose lines end in CR LF (an editor's) names no file of the
# install: refused whole, saying so; with its line ends made LF again as the
# message says, the uninstall goes on.
fresh "$prefix"
empty=$(state "$prefix")
run crlf install_prefix one "$prefix" || fail "crlf: $(cat "$work/crlf.log")"
sed -i 's/$/\r/' "$record"
before=$(state "$prefix")
mend="sed -i 's/\\r\$//' $record"
run crlf-uninstall "$prefix/share/belvaro/uninstall"
refused crlf-uninstall "$before" "$prefix" $? "its lines end in a carriage return" "$mend"
run crlf-install install_prefix two "$prefix"
refused crlf-install "$before" "$prefix" $? "its lines end in a carriage return" "$mend"
sed -i 's/\r$//' "$record"
run crlf-mended "$prefix/share/belvaro/uninstall" || fail "crlf: mended: $(cat "$work/crlf-mended.log")"
[ "$(state "$prefix")" = "$empty" ] || fail "crlf: the mended record's uninstall did not remove the install"

# ---- Records that would lead out of the prefix, each line naming a file
# outside with its checksum: the uninstall and the install refuse them whole.
fresh "$prefix"
run leave install_prefix one "$prefix" || fail "leave: $(cat "$work/leave.log")"
victim=$work/victim.txt
echo "someone's" >"$victim"
sum=$(sha256sum <"$victim" | cut -d' ' -f1)
cp "$record" "$work/record"
lines=("file $sum ../victim.txt" "file $sum $victim" "file $sum lib/../../victim.txt" "dir .." "cache /tmp")
# A folder that a link takes out of the prefix, into a folder that is not the
# prefix owner's (root's, while the prefix is another user's).
if [ "$(id -u)" -eq 0 ]; then
  mkdir -p "$work/outside"
  echo "root's" >"$work/outside/victim.txt"
  ln -s "$work/outside" "$prefix/out"
  lines+=("file $(sha256sum <"$work/outside/victim.txt" | cut -d' ' -f1) out/victim.txt")
fi
for line in "${lines[@]}"; do
  { cat "$work/record" && echo "$line"; } >"$record"
  [ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$prefix"
  before=$(state "$prefix")
  victims=$(state "$work" | grep victim)
  run leave-uninstall "$prefix/share/belvaro/uninstall"
  refused leave-uninstall "$before" "$prefix" $? "$line"
  run leave-install install_prefix two "$prefix"
  refused leave-install "$before" "$prefix" $? "$line"
  [ "$(state "$work" | grep victim)" = "$victims" ] || fail "leave: a file outside the prefix removed by: $line"
done

# ---- The package's files marked set-user-ID or set-group-ID (s, or S where
# not executable), by the path they are installed at; neither a folder so
# marked, nor a sticky file, nor a link.
if command -v dpkg-deb >/dev/null; then
  pkg=$work/set-id-deb
  rm -rf "$pkg"
  mkdir -p "$pkg/DEBIAN" "$pkg/usr/bin" "$pkg/usr/lib/belvaro"
  printf 'Package: belvaro\nVersion: 1\nArchitecture: all\nMaintainer: Belvaro <belvaro@localhost>\nDescription: set-ID\n' \
    >"$pkg/DEBIAN/control"
  for f in 4755:tessina 2755:add1 4644:belvaro.dfl 2644:korv.ini 1755:sticky 755:belvaro; do
    echo "${f#*:}" >"$pkg/usr/lib/belvaro/${f#*:}"
    chmod "${f%%:*}" "$pkg/usr/lib/belvaro/${f#*:}"
  done
  chmod 2755 "$pkg/usr/lib/belvaro"
  ln -s ../lib/belvaro/tessina "$pkg/usr/bin/tessina"
  dpkg-deb -b "$pkg" "$work/set-id.deb" >/dev/null || fail "set-id-deb: dpkg-deb -b"
  found=$(. "$src/packaging/deb-set-id" && deb_set_id "$work/set-id.deb" | sort)
  [ "$found" = "$(printf '/usr/lib/belvaro/%s\n' add1 belvaro.dfl korv.ini tessina)" ] ||
    fail "set-id-deb: named: $found; listing: $(dpkg-deb -c "$work/set-id.deb")"
else
  echo "SKIPPED: the package's set-ID files (needs dpkg-deb)"
  skipped=1
fi

# ---- A record that neither root nor the prefix's owner wrote is not read.
if [ "$(id -u)" -eq 0 ]; then
  fresh "$prefix"
  run owner install_prefix one "$prefix" || fail "owner: $(cat "$work/owner.log")"
  chown 65534:65534 "$record"
  before=$(state "$prefix")
  run owner-uninstall "$prefix/share/belvaro/uninstall"
  refused owner-uninstall "$before" "$prefix" $? "$record belongs to"
  run owner-install install_prefix two "$prefix"
  refused owner-install "$before" "$prefix" $? "$record belongs to"

  # ---- Root refuses a prefix where another user could swap a folder under
  # it, changing nothing: one that is theirs, or has a folder that is theirs
  # or that every user can write, also as the folder a link leads to, or as
  # the folder the prefix is to be made in; above the prefix, a folder that
  # is theirs, or that every user can write and is not sticky.
  # root_refused NAME PREFIX DIR WHAT: the install of one into PREFIX, as
  # root, left DIR as it was and named WHAT.
  nobody=$(getent passwd 65534 | cut -d: -f1)
  nobody=${nobody:-the user 65534}
  root_refused() {
    local before
    before=$(state "$3")
    run "$1" install_prefix one "$2"
    refused "$1" "$before" "$3" $? "$4" "Install into a folder that only root can change, such as /opt/belvaro."
  }
  fresh "$prefix"
  chown -R 65534:65534 "$prefix"
  root_refused root-theirs "$prefix" "$prefix" "$prefix belongs to $nobody"
  fresh "$prefix"
  rm -rf "$work/theirs"
  mkdir "$work/theirs"
  chown 65534 "$work/theirs"
  ln -s "$work/theirs" "$prefix/lib"
  root_refused root-linked-lib "$prefix" "$work/theirs" "$work/theirs belongs to $nobody"
  fresh "$prefix"
  mkdir -p "$prefix/share/applications"
  chmod 777 "$prefix/share/applications"
  root_refused root-open-apps "$prefix" "$prefix" "every user can write $prefix/share/applications"
  mkdir -p "$work/open/roots" "$work/theirs/roots"
  chmod 1777 "$work/open"
  root_refused root-made-in-open "$work/open/prefix" "$work/open" "every user can write $work/open"
  root_refused root-under-theirs "$work/theirs/roots/prefix" "$work/theirs" "$work/theirs belongs to $nobody"
  # A group other than root's or staff may write the prefix, or a folder
  # above it: a member could swap a folder in it for a link.
  fresh "$prefix"
  chgrp 64100 "$prefix"
  chmod 2775 "$prefix"
  root_refused root-group "$prefix" "$prefix" "the group 64100 can write $prefix"
  mkdir -p "$work/lab"
  chgrp 64100 "$work/lab"
  chmod 2775 "$work/lab"
  root_refused root-under-group "$work/lab/prefix" "$work/lab" "the group 64100 can write $work/lab"
  # Allowed, each with a group that may write it (/usr/local, group staff, on
  # older systems): a prefix in a folder of root's inside a sticky one (/tmp),
  # and one in a folder of root's. The uninstall refuses once a folder inside
  # became another user's, and removes the install once it is root's again.
  for allowed in "$work/open/roots/prefix" "$work/staff"; do
    fresh "$allowed"
    chgrp -R 50 "$allowed"
    chmod -R g+ws "$allowed"
    before=$(state "$allowed")
    run root-allowed install_prefix one "$allowed" || fail "root-allowed: $allowed: $(cat "$work/root-allowed.log")"
    chown 65534 "$allowed/lib/belvaro"
    changed=$(state "$allowed")
    run root-allowed-uninstall "$allowed/share/belvaro/uninstall"
    refused root-allowed-uninstall "$changed" "$allowed" $? "$allowed/lib/belvaro belongs to $nobody" \
      "Run it as the user who owns those folders or works in them."
    chown 0 "$allowed/lib/belvaro"
    run root-allowed-uninstall "$allowed/share/belvaro/uninstall" ||
      fail "root-allowed: $allowed: uninstall: $(cat "$work/root-allowed-uninstall.log")"
    [ "$(state "$allowed")" = "$before" ] || fail "root-allowed: $allowed: the uninstall did not leave it as it was"
  done
  # Root's uninstall started through a link in another user's folder: that
  # user could re-point it between root's look and its removal. Nothing is
  # removed, and the prefix's own path is named; by that path, the install
  # is removed.
  allowed=$work/staff
  fresh "$allowed"
  before=$(state "$allowed")
  run root-link install_prefix one "$allowed" || fail "root-link: $(cat "$work/root-link.log")"
  rm -rf "$work/theirs/link"
  mkdir "$work/theirs/link"
  chown 65534 "$work/theirs/link"
  ln -s "$allowed" "$work/theirs/link/p"
  installed=$(state "$allowed")
  run root-link-uninstall "$work/theirs/link/p/share/belvaro/uninstall"
  refused root-link-uninstall "$installed" "$allowed" $? "$work/theirs/link belongs to $nobody" \
    "run it by the prefix's own path: $allowed/share/belvaro/uninstall"
  # Where a folder in the prefix is another user's as well, its own path
  # meets the same refusal, and is not advised.
  chown 65534 "$allowed/lib/belvaro"
  run root-link-both "$work/theirs/link/p/share/belvaro/uninstall"
  refused root-link-both "$installed" "$allowed" $? "$work/theirs/link belongs to $nobody" \
    "$allowed/lib/belvaro belongs to $nobody"
  grep -qF "Started through a link" "$work/root-link-both.log" &&
    fail "root-link-both: advises a path that is refused as well: $(cat "$work/root-link-both.log")"
  chown 0 "$allowed/lib/belvaro"
  run root-link-uninstall "$allowed/share/belvaro/uninstall" ||
    fail "root-link: uninstall: $(cat "$work/root-link-uninstall.log")"
  [ "$(state "$allowed")" = "$before" ] || fail "root-link: the uninstall did not leave $allowed as it was"
  # The same for a prefix whose path holds a blank, a quote and a "$": each
  # command advised names it as one word, and the one the refusal advises,
  # run as it is written, removes exactly that install.
  odd="$work/the lab's \$x prefix"
  fresh "$odd"
  before=$(state "$odd")
  run root-odd install_prefix one "$odd" || fail "root-odd: $(cat "$work/root-odd.log")"
  advised=$(sed -n 's/^Installed into .*; \(.*\) removes it\.$/\1/p' "$work/root-odd.log")
  [ "$(bash -c "printf '%s|' $advised" 2>&1)" = "$odd/share/belvaro/uninstall|" ] ||
    fail "root-odd: the install advises $advised"
  ln -s "$odd" "$work/theirs/link/odd"
  installed=$(state "$odd")
  run root-odd-uninstall "$work/theirs/link/odd/share/belvaro/uninstall"
  refused root-odd-uninstall "$installed" "$odd" $? "$work/theirs/link belongs to $nobody"
  advised=$(sed -n "s/^Started through a link, run it by the prefix's own path: //p" "$work/root-odd-uninstall.log")
  run root-odd-advised bash -c "$advised" || fail "root-odd: $advised: $(cat "$work/root-odd-advised.log")"
  [ "$(state "$odd")" = "$before" ] || fail "root-odd: $advised did not remove the install from $odd"
  [ "$(readlink "$work/theirs/link/odd")" = "$odd" ] || fail "root-odd: $advised changed the link"
  # Another user's prefix, installed by them: root is told to run the
  # uninstall as that user, never to take their folders; as them, it goes.
  fresh "$prefix"
  chown -R 65534:65534 "$prefix"
  before=$(state "$prefix")
  run root-theirs-made "${as_owner[@]}" "$src/packaging/install-prefix" "$work/one" "$prefix" ||
    fail "root-theirs: $(cat "$work/root-theirs-made.log")"
  installed=$(state "$prefix")
  run root-theirs-uninstall "$prefix/share/belvaro/uninstall"
  refused root-theirs-uninstall "$installed" "$prefix" $? "$prefix belongs to $nobody" \
    "Run it as $nobody, whose prefix it is."
  grep -qF "root's" "$work/root-theirs-uninstall.log" &&
    fail "root-theirs: advises making their folders root's: $(cat "$work/root-theirs-uninstall.log")"
  run root-theirs-as-them "${as_owner[@]}" "$prefix/share/belvaro/uninstall" ||
    fail "root-theirs: as $nobody: $(cat "$work/root-theirs-as-them.log")"
  [ "$(state "$prefix")" = "$before" ] || fail "root-theirs: as $nobody, the uninstall did not remove the install"
  # Root's uninstall started through a link of root's, in a folder of root's,
  # by a path from that folder: the prefix the install made goes, by its own
  # path; the link, which is not the install's, stays.
  made=$work/made
  rm -rf "$made" "$work/links"
  run root-made install_prefix one "$made" || fail "root-made: $(cat "$work/root-made.log")"
  mkdir -m 755 "$work/links"
  ln -s "$made" "$work/links/p"
  (cd "$work/links" && run root-made-uninstall p/share/belvaro/uninstall) ||
    fail "root-made: uninstall: $(cat "$work/root-made-uninstall.log")"
  [ -e "$made" ] && fail "root-made: the uninstall left $made: $(cd "$made" && find .)"
  [ "$(readlink "$work/links/p")" = "$made" ] || fail "root-made: the uninstall changed the link it was started through"

  # ---- Another user's build that marks a file set-user-ID or set-group-ID
  # (its install step, say): root would copy it in as root's. Nothing is
  # installed, not even the earlier install's files taken away, and the file
  # is named by its path in the prefix; a folder so marked is not.
  fresh "$prefix"
  run set-id-one install_prefix one "$prefix" || fail "set-id: $(cat "$work/set-id-one.log")"
  before=$(state "$prefix")
  for mark in "u+s lib/belvaro/tessina" "g+s share/doc/belvaro/copyright"; do
    rm -rf "$work/set-id"
    stand_in set-id "version 2" "Korv Analysis"
    printf 'execute_process(COMMAND chmod %s "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/%s")\n' \
      "${mark% *}" "${mark#* }" g+s lib/belvaro >>"$work/set-id/cmake_install.cmake"
    chown -R 65534:65534 "$work/set-id"
    run set-id install_prefix set-id "$prefix"
    refused set-id "$before" "$prefix" $? "set-user-ID or set-group-ID" "  $prefix/${mark#* }"
    grep -qxF "  $prefix/lib/belvaro" "$work/set-id.log" && fail "set-id: $mark: names a folder: $(cat "$work/set-id.log")"
  done
else
  echo "SKIPPED: records of another user, links out of the prefix, and root's refusal of a prefix another user can change or of a build with a set-ID file (needs root)"
  skipped=1
fi

[ $failures -eq 0 ] || exit 1
rm -rf "$work"
[ $skipped -eq 0 ] || exit 77
echo "prefix install test passed"
