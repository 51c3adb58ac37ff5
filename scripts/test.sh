#!/usr/bin/env bash
# Sets everything up, builds with AddressSanitizer, UndefinedBehaviorSanitizer and warnings as
# errors, and runs every test suite (and the level checker).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSNIPDROP_SANITIZE=ON -DSNIPDROP_WERROR=ON \
  -DSNIPDROP_TESTS=ON -DSNIPDROP_BENCH=ON >/dev/null
cmake --build "$build"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
