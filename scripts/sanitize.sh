#!/usr/bin/env bash
# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer (into build-sanitize/,
# or $FENDREL_SANITIZE_BUILD_DIR), with the project's suppressions of Qt's and fontconfig's
# one-time allocations (tests/sanitizers/). FENDREL_SANITIZE=thread runs it under ThreadSanitizer
# instead (into build-sanitize-thread/), with the suppressions of races inside the libraries
# underneath (tests/sanitizers/tsan.supp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
sanitize="${FENDREL_SANITIZE:-address,undefined}"
default_build="$root/build-sanitize"
if [ "$sanitize" = thread ]; then default_build="$root/build-sanitize-thread"; fi
build="${FENDREL_SANITIZE_BUILD_DIR:-$default_build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFENDREL_SANITIZE="$sanitize" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 900
