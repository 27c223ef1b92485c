#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test (the private printing system included).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build="${FENDREL_BUILD_DIR:-$root/build}"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
# A short bounded run of every fuzz target (a clang build of its own, build-fuzz/).
bash "$root/scripts/fuzz.sh"
