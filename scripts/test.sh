#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
#   scripts/test.sh              normal build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   scripts/test.sh --tsan       ThreadSanitizer build in build-tsan/ of the tests of threads only
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=OFF
tsan=OFF
build=build
case "${1:-}" in
  --sanitize) sanitize=ON; build=build-asan ;;
  --tsan) tsan=ON; build=build-tsan ;;
esac
bash scripts/install-deps.sh
werror=OFF
if [ -n "${CI:-}" ] || [ -n "${KVR_WERROR:-}" ]; then werror=ON; fi
bench=ON
[ $sanitize = ON ] || [ $tsan = ON ] && bench=OFF
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKVR_SANITIZE="$sanitize" -DKVR_TSAN="$tsan" -DKVR_WERROR="$werror" -DKVR_BUILD_BENCH="$bench"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
if [ $tsan = ON ]; then
  cmake --build "$build" -j "$(nproc)" --target tsan_tests
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -L tsan
else
  cmake --build "$build" -j "$(nproc)"
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
fi
