#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and demos with. The distribution's own
# scheduler is left as the packages set it up: the tests and the demo start a private one.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
PKGS=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-private-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools libqt6uitools6 libqt6opengl6-dev libgl-dev libxkbcommon-dev
  libcups2-dev zlib1g-dev libqpdf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  cups cups-daemon cups-client cups-bsd cups-ipp-utils cups-filters cups-filters-core-drivers openprinting-ppds
  avahi-daemon avahi-utils libavahi-client-dev dbus dbus-daemon iproute2 util-linux
  fonts-dejavu-core xvfb xauth pandoc poppler-utils qpdf
)
PKGS+=(ghostscript)  # the PDF destination tests read the saved PostScript back with gs
PKGS+=(libsecret-1-dev)  # the remembered job PIN lives in the desktop's Secret Service
PKGS+=(gnome-keyring)  # tests run a real Secret Service on a private session bus
PKGS+=(clang)  # the fuzz targets (libFuzzer) and their sanitizer build
PKGS+=(libclang-rt-14-dev)  # libFuzzer's and the sanitizers' runtime for clang
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
