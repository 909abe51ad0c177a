#!/usr/bin/env bash
# The start script's choice of program: the human short-term edition with the
# shipped human example by default, the edition -e names otherwise. Runs the
# script in a copy of the tree whose set-up, CMake and programs are stand-ins
# that only say what they were asked.
set -euo pipefail
script="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/scripts" "$root/build/release/bin/RRIsamples" "$root/stubs"
cp "$script" "$root/scripts/belvaro"
cp "$(dirname "$script")/build-release" "$root/scripts/build-release"
printf '#!/bin/sh\nexit 0\n' >"$root/scripts/setup"
printf '#!/bin/sh\nexit 0\n' >"$root/stubs/cmake"
touch "$root/build/release/build.ninja"
for exe in belvaro belvaro-a belvaro-b belvaro-f; do
  printf '#!/bin/sh\necho "%s $*"\n' "$exe" >"$root/build/release/bin/$exe"
done
chmod +x "$root/scripts/"* "$root/stubs/cmake" "$root/build/release/bin/"belvaro*

run() { PATH="$root/stubs:$PATH" QT_QPA_PLATFORM=offscreen bash "$root/scripts/belvaro" "$@"; }
fail=0
check() {  # expected output, then the script's arguments
  local expected="$1"
  shift
  local got
  got="$(run "$@")"
  if [ "$got" != "$expected" ]; then
    echo "scripts/belvaro $*: expected '$expected', got '$got'" >&2
    fail=1
  fi
}
example="$root/build/release/bin/RRIsamples/100.RRI"
check "belvaro-a $example"
check "belvaro-a /data/rec.RRI" /data/rec.RRI
check "belvaro-b /data/day.RRI" -e b /data/day.RRI
check "belvaro-f $example" -e f
check "belvaro $example" -e g
exit $fail
