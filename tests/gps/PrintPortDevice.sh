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
check "junk lines, a NUL byte and comments around the mapping" \
    "; my receiver\ngarbage\nBad\0line=1\nCOM1:=/dev/ttyACM7\n" /dev/ttyACM7
check "the user's spacing around the mapping" "  COM1: = /dev/ttyACM8  \n" /dev/ttyACM8

# A settings file the program may read but not write is read all the same. Root may write
# any file, so as root the program runs as "nobody".
printf '[SOFTWARE.Apps.ZEQ-HSI]\nCOM1:=/dev/ttyACM9\n' > "$folder/readonly.ini"
chmod 444 "$folder/readonly.ini"
chmod 755 "$folder"
as_user=""
if [ "$(id -u)" -eq 0 ]; then
    if command -v setpriv >/dev/null 2>&1; then
        as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
    else
        echo "SKIP read-only case: running as root without setpriv"
        as_user=skip
    fi
fi
if [ "$as_user" != skip ]; then
    got=$($as_user "$program" --print-port-device --settings "$folder/readonly.ini")
    [ "$got" = /dev/ttyACM9 ] || { echo "FAIL read-only settings: got '$got'"; failed=1; }
fi

# A settings path that is a FIFO is refused at once (the defaults answer), never waited on.
mkfifo "$folder/fifo.ini"
got=$(timeout 10 "$program" --print-port-device --settings "$folder/fifo.ini")
[ "$got" = /dev/ttyUSB0 ] || { echo "FAIL settings FIFO: got '$got'"; failed=1; }

rm -f "$folder/settings.ini"
got=$("$program" --print-port-device --settings "$folder/none.ini")
[ "$got" = /dev/ttyUSB0 ] || { echo "FAIL without a file: got '$got'"; failed=1; }
exit $failed
