#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (address and undefined-behaviour sanitizers)
# into ./build-fuzz and runs each for SECONDS (default 60), at most JOBS (default 4) at a time.
# Each target starts from its seed corpus in tests/fuzz/corpus/NAME; what it finds on the way
# goes to build-fuzz/corpus/NAME, crashing inputs to build-fuzz/findings/NAME, the output to
# build-fuzz/logs/NAME.log. Not part of ./test.sh.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
qvrx_install_packages clang libclang-rt-14-dev

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] ||
  targets=(answer_reader settings_reader command_file capture callsign_list callsign_index
    log_extract)
jobs=${JOBS:-4}
out=$(realpath -m "${QVRX_FUZZ_BUILD:-$QVRX_TOP/build-fuzz}")

cmake -S "$QVRX_TOP" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DQVRX_FUZZ=ON -DQVRX_TESTS=OFF -DQVRX_BENCH=OFF >/dev/null
cmake --build "$out" --target "${targets[@]/#/fuzz_}"

# The targets' working files go to a temporary folder of the build, in memory where possible.
tmp_base=/dev/shm
[ -d "$tmp_base" ] && [ -w "$tmp_base" ] || tmp_base=$out
export TMPDIR
TMPDIR=$(mktemp -d "$tmp_base/qvrx-fuzz-XXXXXX")
trap 'rm -rf "$TMPDIR"' EXIT

run_one() {
  local name=$1
  mkdir -p "$out/corpus/$name" "$out/findings/$name" "$out/logs"
  # -close_fd_mask=1: the targets' own output stays out of the log.
  "$out/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=1 \
    -artifact_prefix="$out/findings/$name/" "$out/corpus/$name" \
    "$QVRX_TOP/tests/fuzz/corpus/$name" >"$out/logs/$name.log" 2>&1
}

pids=()
names=()
status=0
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$name" &
  pids+=($!)
  names+=("$name")
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then status=1; fi
done

# The figures: executions, coverage (cov: edges, ft: features), corpus size, findings.
printf '%-16s %12s %8s %8s %8s %s\n' target execs cov ft corpus findings
for name in "${targets[@]}"; do
  log=$out/logs/$name.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | grep -E ' cov: ' | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9A-Za-z]*\).*/\1/p' <<<"$last")
  found=$(find "$out/findings/$name" -type f | wc -l)
  printf '%-16s %12s %8s %8s %8s %s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" \
    "${corp:-?}" "$found"
done
exit $status
