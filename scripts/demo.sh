#!/usr/bin/env bash
# Installs what is needed, builds what the demo runs (the target fendrel_demo_run, no tests), and
# runs the demo host application. Without a display it renders to fendrel-demo.png in the current
# folder. Pass --system-cups to use the system's scheduler.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" fendrel_demo_run
build="${FENDREL_BUILD_DIR:-$root/build}"
exec "$build/demo/fendrel-demo" "$@"
