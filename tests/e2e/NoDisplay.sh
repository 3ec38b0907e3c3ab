#!/bin/sh
# The program without a display: one line that says what to do, status 1, at once (Qt's own
# failure is a page of plugin names and an abort). Usage: NoDisplay.sh PROGRAM
set -u
program=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
failed=0
hint="set DISPLAY or use -platform offscreen/linuxfb"

# case: legend, expected line, then the environment changes and arguments
check() {
    legend=$1
    expected=$2
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" --settings "$folder/s.ini" \
        >"$folder/out" 2>"$folder/err" </dev/null
    status=$?
    if [ "$status" -ne 1 ] || [ "$(cat "$folder/err")" != "$expected" ]; then
        echo "FAIL $legend: status $status, said:"
        cat "$folder/err"
        failed=1
    fi
}

check "no DISPLAY at all" "marvenna: no display: $hint" "$program"
# A display number no server listens on (the socket folder may hold others).
check "a DISPLAY nobody answers" "marvenna: no display at DISPLAY=:4711: $hint" \
    DISPLAY=:4711 "$program"
check "xcb chosen without DISPLAY" "marvenna: no display: $hint" \
    QT_QPA_PLATFORM=xcb "$program"
exit $failed
