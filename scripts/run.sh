#!/usr/bin/env bash
# What `make run` starts, from a built tree.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
"$build/tools/marvenna-nmea" --target 48.1,11.6 data/sample/sample.nmea
