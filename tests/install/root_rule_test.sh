#!/usr/bin/env bash
# What root trusts in the install scripts (root_alone_changes), case by case
# from the table the programs' test reads too, so that the two cannot come to
# judge a folder apart, and that each case's path is walked to where the
# kernel leads it. Needs root (skipped, 77, without it).
#   root_rule_test.sh SOURCE_DIR
set -uo pipefail
src=$1
cases=$src/tests/platform/root_rule_cases.txt
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: what root trusts (needs root)"
  exit 77
fi
# The functions only.
. "$src/packaging/uninstall"
set +e

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
user=64101
other=64100
staff=$(getent group staff | cut -d: -f3)
user_name=$(getent passwd $user | cut -d: -f1)
user_name=${user_name:-the user $user}
other_name=$(getent group $other | cut -d: -f1)
other_name=${other_name:-$other}
work=$(mktemp -d -t root-rule-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
if ! why=$(root_alone_changes "$work" .); then
  echo "SKIPPED: the temporary folder $work is itself not root's alone: $why"
  exit 77
fi

n=0
while read -r place owner group mode expected; do
  [[ -n $place && $place != \#* ]] || continue
  n=$((n + 1))
  base=$work/$n
  mkdir -m 755 "$base"
  uid=0
  [ "$owner" = root ] || uid=$user
  case $group in
    root) gid=0 ;;
    staff) gid=$staff ;;
    other) gid=$other ;;
    *) gid= ;;
  esac
  if [ "$group" = staff ] && [ -z "$staff" ]; then
    echo "SKIPPED: $place $owner $group $mode (no group staff here)"
    continue
  fi
  # give DIR: the case's owner, group and mode (the mode last: chown clears
  # the set-ID bits).
  give() { chown "$uid:$gid" "$1" && chmod "$mode" "$1"; }
  case $place in
    folder) folder=$base/f named=$folder && mkdir "$folder" && give "$folder" ;;
    above) named=$base/p folder=$base/p/f && mkdir -p "$folder" && give "$named" ;;
    missing) named=$base/p folder=$base/p/new && mkdir "$named" && give "$named" ;;
    link-in)
      named=$base/p folder=$base/p/l
      mkdir "$named" "$base/real" && ln -s "$base/real" "$folder" && give "$named"
      ;;
    link-to) folder=$base/l named=$folder && mkdir "$base/real" && give "$base/real" && ln -s "$base/real" "$folder" ;;
    dangling)
      named=$base/p folder=$base/l/new
      mkdir "$named" && give "$named" && ln -s "$named/gone" "$base/l"
      ;;
    link-owner)
      folder=$base/s/l named=$folder
      mkdir -m 1777 "$base/s" && mkdir "$base/real" && ln -s "$base/real" "$folder" &&
        chown -h "$uid" "$folder"
      ;;
    dotdot) named=$base/p folder=$base/l/.. && mkdir -p "$named/sub" && give "$named" && ln -s "$named/sub" "$base/l" ;;
    chain-in)
      named=$base/p folder=$base/l1
      mkdir "$named" "$base/real" && ln -s "$base/real" "$named/l2" && ln -s "$named/l2" "$folder" && give "$named"
      ;;
    chain-to)
      named=$base/p folder=$base/l1
      mkdir -p "$named/real" && give "$named" && ln -s "$named/real" "$base/l2" && ln -s "$base/l2" "$folder"
      ;;
    loop) folder=$base/a named=$folder && ln -s b "$folder" && ln -s a/d/x "$base/b" ;;
    *) fail "line '$place $owner $group $mode $expected': no such place" && continue ;;
  esac
  # The walk lands where the kernel does (realpath -m where F is not there
  # yet; it would hang on a chain that grows, on which the kernel gives up).
  if where_it_leads "$folder"; then
    if [ -d "$folder" ]; then kernel=$(cd -P -- "$folder" && pwd -P); else kernel=$(realpath -m -- "$folder"); fi
    [ "$walked" = "$kernel" ] || fail "$place $owner $group $mode: walked to $walked, the kernel to $kernel"
  elif [[ $(LC_ALL=C stat -L -- "$folder" 2>&1) != *"Too many levels of symbolic links"* ]]; then
    fail "$place $owner $group $mode: the walk gave up where the kernel does not"
  fi
  case $expected in
    allowed) want= ;;
    owner) want="  $named belongs to $user_name" ;;
    group) want="  the group $other_name can write $named" ;;
    every) want="  every user can write $named" ;;
    loops) want="  $named cannot be looked at: too many levels of symbolic links" ;;
  esac
  said=$(root_alone_changes "$folder" .)
  rc=$?
  if [ -z "$want" ]; then
    [ $rc -eq 0 ] || fail "$place $owner $group $mode: refused: $said"
  else
    [ $rc -ne 0 ] || fail "$place $owner $group $mode: allowed, not: $want"
    # Named as given or, where a link leads, where it really lies; nothing else.
    real=$named
    ! where_it_leads "$named" || real=$walked
    grep -qxF -e "$want" -e "${want/"$named"/"$real"}" <<<"$said" &&
      ! grep -vxF -e "$want" -e "${want/"$named"/"$real"}" <<<"$said" >/dev/null ||
      fail "$place $owner $group $mode: said '$said', not '$want'"
  fi
done <"$cases"
[ $n -gt 0 ] || fail "no cases read from $cases"

# "l/../p", where l, lying in a folder d, leads into a sticky folder s that
# every user may write (as /tmp), and p is a folder of root's in s: the
# kernel walks it to s/p, not d/p, and s lies above p, where a sticky folder
# is allowed; not sticky, it is not. (s itself as the folder root works in is
# the table's "dotdot root root 1777".)
for c in "1777 allowed" "0777 every"; do
  mode=${c% *} base=$work/sticky-$mode
  mkdir -m 755 "$base" "$base/d" && mkdir -m "$mode" "$base/s" && mkdir -m 755 "$base/s/sub" "$base/s/p" &&
    ln -s "$base/s/sub" "$base/d/l"
  path=$base/d/l/../p
  where_it_leads "$path"
  [ "$walked" = "$(cd -P -- "$path" && pwd -P)" ] || fail "l/../p, s $mode: walked to $walked, not $base/s/p"
  said=$(root_alone_changes "$path" .)
  rc=$?
  if [ "${c#* }" = allowed ]; then
    [ $rc -eq 0 ] || fail "l/../p, s $mode: refused: $said"
  else
    [ $rc -ne 0 ] && [ "$said" = "  every user can write $base/s" ] || fail "l/../p, s $mode: said '$said'"
  fi
done
[ $failures -eq 0 ] || exit 1
echo "root's rule: $n cases as the table has them"
