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
  # make lint and the format check: clang-tidy, clang-format
  clang-tidy clang-format
  # windows, widgets, painting, settings
  qt6-base-dev libfontconfig-dev
  # TIFF scans as map images (Qt's TIFF reader)
  qt6-image-formats-plugins
  # the dialog faces and their fontconfig aliases
  fonts-comic-neue fonts-liberation2 fonts-wine fonts-dejavu-core fontconfig
  # headless display for the end-to-end tests and screenshots
  xvfb xauth x11-apps
  # the running program's measurement (bench/program/measure.py): taps and keys through
  # the XTEST extension
  python3 libxtst6
  # accessibility bridge (AT-SPI) used by screen readers and UI test tools; a session bus
  # (dbus-run-session) and gdbus for the test of what a listening client is told
  at-spi2-core dbus-daemon libglib2.0-bin
  # coordinate formats (UTM/UPS, MGRS) and the projections of charts calibrated by other
  # tools; GeoConvert, TransverseMercatorProj and ConicProj are the oracles of their tests
  libgeographiclib-dev geographiclib-tools
  # charts calibrated by other tools: KML, KMZ, GeoTIFF
  libexpat1-dev libzip-dev libtiff-dev
  # large scans: a JPEG read in one pass of scanlines into its tile pyramid, whose tiles are
  # deflated
  libjpeg-dev libjpeg62-turbo-dev zlib1g-dev
  # offline tile sets (MBTiles: SQLite databases) as maps, and a calibrated image stored as one
  libsqlite3-dev
  # independent readers and projection code as the charts' test oracle (not in the program)
  gdal-bin
  # the team's positions over MQTT; a real broker and its clients for the tests
  libmosquitto-dev mosquitto mosquitto-clients
  # the end-to-end test of the gpsd source: gpsd, and gpsfake, which runs its own gpsd
  gpsd gpsd-clients
  # the install test: desktop-file-validate checks the desktop entry, groff the manual pages
  desktop-file-utils groff-base
  # the settings test runs the program as "nobody" with setpriv when it runs as root
  util-linux
  # GPX: the tests' checks of written GPX (schema, other readers, the statistics); expat and
  # GDAL are listed above
  gpsbabel libxml2-utils gpxinfo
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
