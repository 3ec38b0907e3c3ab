#!/bin/sh
# Runs a test program on a display server of its own (Xvfb) with a session bus and the
# accessibility bus on it, so that Qt's accessibility bridge is active (xcb platform,
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON): what a listening screen reader is told can be counted.
# Exits 77 (skipped) where Xvfb, dbus-run-session or the bus launcher is missing; Debian's
# xvfb, dbus-daemon and at-spi2-core have them (scripts/install-deps.sh installs them).
set -eu
program=$1
launcher=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb dbus-run-session gdbus; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -x "$launcher" ] || { echo "SKIP: $launcher is not installed"; exit 77; }

scratch=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# A free display number, told by the server itself.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
tries=0
while [ ! -s "$scratch/display" ]; do
  tries=$((tries + 1))
  [ $tries -le 100 ] || { cat "$scratch/xvfb.log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
exec 3>&-
display=":$(head -n 1 "$scratch/display")"

# Inside the session: the accessibility bus first, then the program.
cat >"$scratch/session.sh" <<'SESSION'
launcher=$1
shift
"$launcher" >/dev/null 2>&1 &
bus=$!
tries=0
until gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.a11y.Bus 2>/dev/null | grep -q true; do
  tries=$((tries + 1))
  [ $tries -le 100 ] || { echo "FAIL: the accessibility bus did not start" >&2; kill $bus; exit 1; }
  sleep 0.05
done
status=0
"$@" || status=$?
kill $bus 2>/dev/null || true
wait $bus 2>/dev/null || true
exit $status
SESSION
HOME="$scratch" XDG_RUNTIME_DIR="$scratch" DISPLAY="$display" MARVENNA_TEST_PLATFORM=xcb \
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  dbus-run-session -- sh "$scratch/session.sh" "$launcher" "$program"
