#!/usr/bin/env bash
# Builds everything and runs every test: a Release build (warnings as errors), then the same
# tests and the seeded monkey under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)

# Every source as .clang-format says, before anything is built.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# The same Release configuration as tools/run.sh, so neither rebuilds what the other built.
tools/configure.sh build
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DWARDLARK_WERROR=ON -DWARDLARK_SANITIZE=ON \
  -DWARDLARK_BENCH=OFF -DWARDLARK_DESKTOP=OFF >/dev/null
cmake --build build-asan -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
ctest --test-dir build-asan --output-on-failure -j"$jobs"
