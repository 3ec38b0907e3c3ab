#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, and only the
# missing ones. Runs apt-get update first, and only when something has to be installed.
set -euo pipefail

packages=(
  # toolchain and build
  cmake ninja-build g++ make pkg-config
  # unit tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzz targets: clang and its libFuzzer/sanitizer runtime
  clang libclang-rt-14-dev
  # windows, widgets, painting, settings
  qt6-base-dev libfontconfig-dev
  # the dialog faces and their fontconfig aliases
  fonts-comic-neue fonts-liberation2 fonts-wine fonts-dejavu-core fontconfig
  # headless display for the end-to-end tests and screenshots
  xvfb xauth x11-apps
  # accessibility bridge (AT-SPI) used by screen readers and UI test tools
  at-spi2-core
  # the install test validates the desktop entry
  desktop-file-utils
  # coordinate formats (UTM/UPS, MGRS); GeoConvert is the oracle of their tests
  libgeographiclib-dev geographiclib-tools
  # the end-to-end test of the gpsd source: gpsd, and gpsfake, which runs its own gpsd
  gpsd gpsd-clients
  # GPX: the reader's XML parser; the tests' checks of written GPX (schema, other readers,
  # the statistics)
  libexpat1-dev gpsbabel libxml2-utils gpxinfo gdal-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
