#!/usr/bin/env bash
# Sets everything up, builds with AddressSanitizer, UndefinedBehaviorSanitizer and warnings as
# errors, and runs every test suite (and the level checker).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="$root/build-test"
# -O1: the sanitized tests (the level checker's simulations above all) run about three times as
# fast as at -O0 and the sanitizers still report exact places. -g1: line tables only, enough for
# the sanitizers' stack traces, a fraction of the disk full debug information takes in ~50
# statically linked executables; -no-pie drops the dynamic relocations of the sanitizers' tables,
# about a quarter of each executable. A developer's own Debug build keeps CMake's -g.
# The test and benchmark programs' own sources build at -O0: under the sanitizers that halves
# their compile time, about half of the whole build, while the code under test keeps -O1. So does
# the code the tests spend little time in (cmake/ColdCode.cmake: the service layer, the SDK
# stand-ins, networking, the backend). The benchmarks are built to
# prove they build, not run: their own sources skip the sanitizers (still with -Werror).
debug_flags="-O1 -g1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSNIPDROP_SANITIZE=ON -DSNIPDROP_WERROR=ON \
  -DSNIPDROP_TESTS=ON -DSNIPDROP_BENCH=ON "-DCMAKE_CXX_FLAGS_DEBUG=$debug_flags" "-DCMAKE_C_FLAGS_DEBUG=$debug_flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-no-pie -DSNIPDROP_TEST_COMPILE_OPTIONS=-O0 -DSNIPDROP_COLD_COMPILE_OPTIONS=-O0 \
  -DSNIPDROP_BENCH_SANITIZE=OFF >/dev/null
cmake --build "$build"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
