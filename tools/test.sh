#!/usr/bin/env bash
# Builds everything and runs every test: a Release build (warnings as errors), then the same
# tests and the seeded monkey under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# engine's tests under ThreadSanitizer.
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

# The engine's tests again under ThreadSanitizer, where the texture cache's decode-ahead workers
# race the frame thread. The engine tests alone, run in one process, so it stays quick.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARDLARK_WERROR=ON -DWARDLARK_TSAN=ON \
  -DWARDLARK_BENCH=OFF -DWARDLARK_DESKTOP=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target engine_tests
TSAN_OPTIONS=suppressions=$PWD/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1 \
  build-tsan/engine_tests --gtest_brief=1
