#!/usr/bin/env bash
# The QtTest runner's verdict: from the totals line the run itself wrote, never
# from a log an earlier run left. The program is a stand-in that writes the
# totals line it is given (or none) to the log named by its first "-o".
set -uo pipefail
runner="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
program="$work/program"
cat >"$program" <<'STUB'
#!/usr/bin/env bash
log=${2%,txt}
[[ -n $TOTALS ]] && printf 'PASS   : x::y()\n%s\n' "$TOTALS" >"$log"
exit 0
STUB
chmod +x "$program"
log="$work/run.log"
fail=0
check() {  # expected exit code, totals line written by the run, log left before it
  local expected=$1 totals=$2 stale=$3 got
  if [[ -n $stale ]]; then printf '%s\n' "$stale" >"$log"; else rm -f "$log"; fi
  TOTALS=$totals bash "$runner" "$log" "$program" >/dev/null 2>&1
  got=$?
  if ((got != expected)); then
    echo "totals '$totals' after '$stale': expected exit $expected, got $got" >&2
    fail=1
  fi
}
passed='Totals: 3 passed, 0 failed, 0 skipped, 0 blacklisted, 5ms'
skipped='Totals: 2 passed, 0 failed, 1 skipped, 0 blacklisted, 5ms'
check 0 "$passed" ""
check 77 "$skipped" ""
check 0 "$passed" "$skipped"
check 1 "" "$passed"
check 1 "" "$skipped"
exit $fail
