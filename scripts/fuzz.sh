#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each for a bounded time from its seed corpus in tests/fuzz/corpus/. New inputs the fuzzer
# finds stay in the build folder. An input that makes a target fail is kept under
# build-fuzz/artifacts/<target>/; once the fault is fixed, it belongs in
# tests/fuzz/regressions/<target>/, where the normal test suite replays it.
#
#   bash scripts/fuzz.sh [seconds per target, default 30]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
bash "$root/scripts/setup.sh"
build="$root/build-fuzz"
# -O1, the usual level for fuzzing under the sanitizers: about two thirds of -O2's compile time.
# Line tables only (-g1): the sanitizers' reports keep their file and line, the build a fraction
# of the disk. The fuzz targets use little of nlohmann::json: each file compiles what it uses
# (SNIPDROP_JSON_ONCE=OFF) instead of the whole library being instantiated once.
flags="-O1 -g1 -DNDEBUG"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNIPDROP_FUZZ=ON \
  -DSNIPDROP_TESTS=OFF -DSNIPDROP_BENCH=OFF -DSNIPDROP_JSON_ONCE=OFF \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags" >/dev/null
cmake --build "$build" --target fuzzers
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The targets run side by side, as many at a time as there are cores (each fuzzer is one process):
# on a two-core machine the four take two rounds of the given time instead of four.
fuzz_one() {
  local target=$1
  local work="$build/corpus/$target" artifacts="$build/artifacts/$target"
  mkdir -p "$work" "$artifacts"
  "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$root/tests/fuzz/corpus/$target" \
      >"$build/fuzz-$target.log" 2>&1
}
targets=(prefab input_script plan_file prefs_value)
slots="$(nproc)"
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  echo "fuzz: $target for ${seconds}s"
  rm -f "$build/fuzz-$target.status"
  (if fuzz_one "$target"; then echo 0; else echo 1; fi >"$build/fuzz-$target.status") &
done
wait
failed=()
for target in "${targets[@]}"; do
  if [ "$(cat "$build/fuzz-$target.status" 2>/dev/null)" != 0 ]; then
    failed+=("$target")
    tail -n 60 "$build/fuzz-$target.log"
  fi
  echo "fuzz: $target"
  grep -E "^stat::number_of_executed_units|^Done|^#[0-9]+ +DONE" "$build/fuzz-$target.log" | tail -n 2 || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failing inputs for ${failed[*]} are in $build/artifacts/" >&2
  exit 1
fi
echo "fuzz: every target ran clean"
