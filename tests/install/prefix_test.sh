#!/usr/bin/env bash
# The install into a prefix (packaging/install-prefix) and its uninstall, on
# stand-in build folders whose install holds a few files in the real layout:
# what stands in the install's way, a folder that is a link, files changed
# after the install, and records that would lead out of the prefix or that
# someone else wrote. Cases that need root show as skipped (77) without it.
#   prefix_test.sh SOURCE_DIR WORK_DIR
set -uo pipefail
src=$1
work=$2/install-prefix-test
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skipped=0
rm -rf "$work"
mkdir -p "$work"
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
else
  echo "SKIPPED: records of another user and links out of the prefix (needs root)"
  skipped=1
fi

[ $failures -eq 0 ] || exit 1
rm -rf "$work"
[ $skipped -eq 0 ] || exit 77
echo "prefix install test passed"
