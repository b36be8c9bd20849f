#!/bin/sh
# Runs the fault table of tests/integration/RecoveryTableTest.cpp in real time (real pauses, real
# time-outs, the simulator's clock at wall-clock speed) and prints how long each row took from
# the fault to a synchronised TNC in host mode (initialised again where it came back fresh).
# Not part of ./test.sh: the table takes a few minutes this way.
#   scripts/recovery-times.sh [build-dir]
set -eu
build=${1:-build}
[ -x "$build/test_integration" ] || { echo "no $build/test_integration: build first" >&2; exit 1; }
out=$(QVRX_RECOVERY_REAL_TIME=1 "$build/test_integration" --gtest_filter='Faults/RecoveryTable.*' 2>&1) || {
  printf '%s\n' "$out" | grep -E 'Failure|FAILED' >&2 || true
  status=1
}
printf '%-40s %12s\n' "fault" "recovery [s]"
printf '%s\n' "$out" | awk '/^RECOVERY / { printf "%-40s %12.2f\n", $2, $3 / 1000 }'
exit "${status:-0}"
