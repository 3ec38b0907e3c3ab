#!/usr/bin/env bash
# What `make run` starts, from a built tree: the program, with the accessibility bridge on so
# that screen readers and UI test tools can reach every control.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec "$build/app/marvenna" "${@:2}"
