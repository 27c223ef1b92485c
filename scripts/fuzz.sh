#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz/ (or $FENDREL_FUZZ_BUILD_DIR) and gives each a short bounded run from its seeds
# ($FENDREL_FUZZ_SECONDS seconds, 20 by default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FENDREL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFENDREL_FUZZ=ON \
  -DFENDREL_BUILD_TESTS=OFF -DFENDREL_BUILD_BENCH=OFF \
  -DFENDREL_FUZZ_SECONDS="${FENDREL_FUZZ_SECONDS:-20}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest -L fuzz --output-on-failure -j"$(nproc)"
