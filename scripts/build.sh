#!/usr/bin/env bash
# Configures and builds the project into build/ (or $FENDREL_BUILD_DIR): everything, or only the
# targets named (scripts/demo.sh builds fendrel_demo_run, the demo and what it runs).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FENDREL_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${FENDREL_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build" -j"$(nproc)" --target "$@"
else
  cmake --build "$build" -j"$(nproc)"
fi
