#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang into build-fuzz/ and runs
# each for FUZZ_SECONDS seconds (20 by default); fails at the first target
# that crashes, hangs, leaks or breaks one of its checks.
#
# Each target works on its own corpus, build-fuzz/corpus/<target>/, which
# starts as a copy of the seeds in fuzz/corpus/<target>/ and keeps what
# earlier runs found; the seeds themselves are never written. A failing
# input is saved as build-fuzz/crashes/<target>-<kind>-<hash>; run the
# target with that file as its argument to see the failure again.
#
#   bash tools/fuzz.sh                      every target, 20 s each
#   FUZZ_SECONDS=1800 bash tools/fuzz.sh    a longer run
#   bash tools/fuzz.sh fuzz_log_table       one target
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-20}
build=$here/build-fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_quoted_record fuzz_log_table fuzz_panel_reply fuzz_viewer_messages)
fi
target_arguments=()
for target in "${targets[@]}"; do
  target_arguments+=(--target "$target")
done
CXX=clang++ bash "$here/tools/build.sh" build-fuzz -DQN_BUILD_FUZZ=ON -DQN_BUILD_BENCH=OFF \
  -DQN_WERROR=ON -DCMAKE_BUILD_TYPE= "${target_arguments[@]}"

mkdir -p "$build/crashes"
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  log=$build/$target.log
  mkdir -p "$corpus"
  cp "$here/fuzz/corpus/$target/"* "$corpus/"
  # A hang counts as a failure after 10 s on one input.
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$target-" "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz: $target failed; its whole output is in $log" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  kept=$(find "$corpus" -type f | wc -l)
  echo "fuzz: $target: ${runs:-?} inputs in ${seconds} s, no failure ($kept in its corpus)"
done
