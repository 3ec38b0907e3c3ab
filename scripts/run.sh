#!/usr/bin/env bash
# What `make run` starts, from a built tree: the program on the configured serial port, or,
# when that port's device does not exist (no receiver plugged in), the program with its
# bundled demo receiver. Further arguments go to the program (e.g. --settings FILE).
#
# The device is the one `marvenna --print-port-device` names: the configured port
# ("PortIndex" in the settings, "COM1:" by default) resolved through the settings value of
# that name or the documented defaults (README: port names).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
program="$build/app/marvenna"
# Screen readers and accessibility checks see the program's controls.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
device=$("$program" --print-port-device "$@" || true)
if [ -n "$device" ] && [ -e "$device" ]; then
    exec "$program" "$@"
fi
echo "run: no device ${device:-for the configured port}; starting the demo receiver" >&2
exec "$program" --demo "$@"
