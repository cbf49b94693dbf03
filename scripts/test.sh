#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
#   scripts/test.sh              normal build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   scripts/test.sh --tsan       ThreadSanitizer build in build-tsan/ of the tests of threads only
#   scripts/test.sh --fuzz       libFuzzer build (clang, ASan + UBSan) in build-fuzz/ of the fuzz targets
#                                only, each run for KVR_FUZZ_SECONDS (60) from its seeds
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=OFF
tsan=OFF
fuzz=OFF
build=build
case "${1:-}" in
  --sanitize) sanitize=ON; build=build-asan ;;
  --tsan) tsan=ON; build=build-tsan ;;
  --fuzz) fuzz=ON; build=build-fuzz ;;
esac
bash scripts/install-deps.sh
werror=OFF
if [ -n "${CI:-}" ] || [ -n "${KVR_WERROR:-}" ]; then werror=ON; fi
bench=ON
[ $sanitize = ON ] || [ $tsan = ON ] || [ $fuzz = ON ] && bench=OFF
compilers=()
[ $fuzz = ON ] && compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKVR_FUZZ_SECONDS="${KVR_FUZZ_SECONDS:-60}")
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compilers[@]}" \
  -DKVR_SANITIZE="$sanitize" -DKVR_TSAN="$tsan" -DKVR_LIBFUZZER="$fuzz" -DKVR_WERROR="$werror" \
  -DKVR_BUILD_BENCH="$bench"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if [ $tsan = ON ]; then
  cmake --build "$build" -j "$(nproc)" --target tsan_tests
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -L tsan
elif [ $fuzz = ON ]; then
  # One fuzzer a core; each stops at its time or at its first finding, which fails its test.
  cmake --build "$build" -j "$(nproc)" --target fuzz_targets
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -L libfuzzer
else
  cmake --build "$build" -j "$(nproc)"
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
fi
