#!/usr/bin/env bash
# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer (into build-sanitize/,
# or $FENDREL_SANITIZE_BUILD_DIR), with the project's suppressions of Qt's and fontconfig's
# one-time allocations (tests/sanitizers/). Any other sanitizer list: FENDREL_SANITIZE=thread.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build="${FENDREL_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFENDREL_SANITIZE="${FENDREL_SANITIZE:-address,undefined}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 900
