#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
#   scripts/test.sh              normal build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build (clang, with
#                                libFuzzer's coverage) in build-asan/: every test, and every fuzz target
#                                run under libFuzzer for KVR_FUZZ_SECONDS (60) from its seeds
#   scripts/test.sh --fuzz       the same build and folder, of the fuzz targets only
#   scripts/test.sh --tsan       ThreadSanitizer build in build-tsan/ of the tests of threads only
set -euo pipefail
cd "$(dirname "$0")/.."
# One clang build serves the sanitizer tests and libFuzzer: the fuzz targets need clang, and a second
# instrumented build of everything would double the longest compile of a run.
sanitize=OFF
tsan=OFF
fuzz=OFF
build=build
case "${1:-}" in
  --sanitize) sanitize=ON; build=build-asan ;;
  --tsan) tsan=ON; build=build-tsan ;;
  --fuzz) fuzz=ON; build=build-asan ;;
esac
bash scripts/install-deps.sh
werror=OFF
if [ -n "${CI:-}" ] || [ -n "${KVR_WERROR:-}" ]; then werror=ON; fi
# CI reads nothing of the debug information but its backtraces: line tables save it a sixth of the
# normal build.
lines=OFF
[ -n "${CI:-}" ] && lines=ON
bench=ON
libfuzzer=OFF
[ $sanitize = ON ] || [ $fuzz = ON ] && libfuzzer=ON
[ $libfuzzer = ON ] || [ $tsan = ON ] && bench=OFF
options=()
[ $libfuzzer = ON ] && options=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKVR_LIBFUZZER=ON \
  -DKVR_FUZZ_SECONDS="${KVR_FUZZ_SECONDS:-60}")
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" -DKVR_TSAN="$tsan" \
  -DKVR_WERROR="$werror" -DKVR_LINE_TABLES="$lines" -DKVR_BUILD_BENCH="$bench"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if [ $tsan = ON ]; then
  cmake --build "$build" -j "$(nproc)" --target tsan_tests
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -L tsan
elif [ $fuzz = ON ]; then
  cmake --build "$build" -j "$(nproc)" --target fuzz_targets
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -L libfuzzer
else
  # With --sanitize the fuzzers run among the tests, one a core; each stops at its time or at its
  # first finding, which fails its test.
  cmake --build "$build" -j "$(nproc)"
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
fi
