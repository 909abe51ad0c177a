#!/usr/bin/env bash
# Runs a QtTest program for ctest: run_qtest.sh LOG PROGRAM [--except=F,G] [FUNCTION...]
#
# QtTest ends with 0 when every test function passed or skipped. This ends with
# 77, the code ctest is told means "skipped" (SKIP_RETURN_CODE), when one
# skipped and none failed, so a passing entry is one in which every function
# ran; a failure keeps its own exit code or signal. The program's log is also
# written to LOG, whose totals line says whether anything skipped.
# --except=F,G runs every function but F and G (they run in an entry of their
# own); FUNCTIONs run only those.
set -u
log=$1
program=$2
shift 2
functions=()
if [[ ${1-} == --except=* ]]; then
  IFS=, read -ra except <<<"${1#--except=}"
  shift
  listing=$("$program" -functions) || exit
  declare -A left_out=()
  for f in "${except[@]}"; do left_out[$f]=1; done
  while read -r f; do
    f=${f%"()"}
    if [[ -n ${left_out[$f]-} ]]; then
      unset "left_out[$f]"
    elif [[ -n $f ]]; then
      functions+=("$f")
    fi
  done <<<"$listing"
  # A name that matches no function was renamed or removed: say so rather than
  # let the registration go stale.
  if ((${#left_out[@]})); then
    echo "run_qtest.sh: ${program##*/} has no test function ${!left_out[*]}" >&2
    exit 1
  fi
  # With no function named QtTest would run them all.
  if ((${#functions[@]} == 0)); then
    echo "run_qtest.sh: every test function of ${program##*/} is left out" >&2
    exit 1
  fi
fi
functions+=("$@")

# A run that writes no log must not be judged by the previous run's.
rm -f "$log"
"$program" -o "$log,txt" -o -,txt "${functions[@]}"
rc=$?
if ((rc > 128 && rc < 160)); then
  # Die of the program's signal, so that ctest reports the crash as such.
  trap - $((rc - 128))
  kill -s $((rc - 128)) $$
fi
# 77 failed functions must not read as a skip.
((rc == 77)) && exit 1
((rc != 0)) && exit "$rc"
while read -r line; do
  if [[ $line =~ ^Totals:\ [0-9]+\ passed,\ 0\ failed,\ ([0-9]+)\ skipped ]]; then
    ((BASH_REMATCH[1] > 0)) && exit 77
    exit 0
  fi
done <"$log"
echo "run_qtest.sh: no totals line in $log" >&2
exit 1
