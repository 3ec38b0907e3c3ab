#!/bin/sh
# `marvenna --print-port-device`, which `make run` asks whether the receiver is there: the
# device the configured port resolves to, through the settings file given with --settings.
# Usage: PrintPortDevice.sh PROGRAM
set -u
program=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
failed=0

# case: legend, settings lines under the program's key, expected output
check() {
    printf '[SOFTWARE.Apps.ZEQ-HSI]\n%b' "$2" > "$folder/settings.ini"
    got=$("$program" --print-port-device --settings "$folder/settings.ini")
    if [ "$got" != "$3" ]; then
        echo "FAIL $1: got '$got', expected '$3'"
        failed=1
    fi
}

check "first start: COM1: and its default" "" /dev/ttyUSB0
check "stored port index 3: the Bluetooth default" "PortIndex=3\n" /dev/rfcomm0
check "a settings value of the port's name wins" "PortIndex=3\nCOM3:=/dev/ttyS4\n" /dev/ttyS4
check "a value for another port changes nothing" "COM2:=/dev/ttyS4\n" /dev/ttyUSB0
check "an index outside the list: COM1:" "PortIndex=12\n" /dev/ttyUSB0
check "an empty section" "" /dev/ttyUSB0
rm -f "$folder/settings.ini"
got=$("$program" --print-port-device --settings "$folder/none.ini")
[ "$got" = /dev/ttyUSB0 ] || { echo "FAIL without a file: got '$got'"; failed=1; }
exit $failed
