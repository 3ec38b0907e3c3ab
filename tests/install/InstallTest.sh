#!/bin/sh
# Installs the build into a fresh prefix (with a space in its name) and checks what lands
# there; then starts the program as its desktop entry names it, with the demo receiver,
# offscreen, and checks that it found the demo data of the installed tree.
set -eu
cmake=$1
build=$2
scratch=$(mktemp -d)
app=""
cleanup() {
  if [ -n "$app" ]; then
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$scratch/my prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "cmake --install"; }

for f in bin/marvenna bin/marvenna-nmea bin/marvenna-map bin/marvenna-convert bin/marvenna-tiles \
         share/marvenna/fonts/marvenna-fonts.conf \
         share/marvenna/demo/demo-flight.nmea share/marvenna/demo/threshold.pos \
         share/marvenna/demo/charts/erlenried-lcc.map share/marvenna/demo/charts/erlenried.kmz \
         share/man/man1/marvenna-map.1 share/man/man1/marvenna-tiles.1 \
         share/applications/marvenna.desktop share/icons/hicolor/scalable/apps/marvenna.svg \
         share/man/man1/marvenna.1 share/man/man1/marvenna-nmea.1 \
         share/man/man1/marvenna-convert.1; do
  [ -f "$prefix/$f" ] || fail "$f was not installed"
done
[ -x "$prefix/bin/marvenna" ] || fail "bin/marvenna is not executable"

entry="$prefix/share/applications/marvenna.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n 1)
[ "$exec_line" = "\"$prefix/bin/marvenna\"" ] || fail "Exec=$exec_line"
grep -qx "Icon=marvenna" "$entry" || fail "no Icon=marvenna"
grep -qx "TryExec=$prefix/bin/marvenna" "$entry" || fail "TryExec"
# The validator of Debian 12 (desktop-file-utils, which scripts/install-deps.sh installs):
# no error, no warning and no hint (such as more than one main category).
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$entry" >"$scratch/validate" 2>&1 ||
    { cat "$scratch/validate" >&2; fail "desktop-file-validate"; }
  [ ! -s "$scratch/validate" ] || { cat "$scratch/validate" >&2; fail "desktop-file-validate says"; }
else
  echo "SKIP desktop-file-validate: desktop-file-utils is not installed"
fi
for page in marvenna marvenna-nmea marvenna-convert; do
  grep -q '^\.SH OPTIONS' "$prefix/share/man/man1/$page.1" || fail "$page.1 has no OPTIONS"
  if command -v groff >/dev/null 2>&1; then
    [ -z "$(groff -man -ww -z "$prefix/share/man/man1/$page.1" 2>&1)" ] || fail "$page.1 warns"
  else
    echo "SKIP groff check of $page.1: groff-base is not installed"
  fi
done
if command -v groff >/dev/null 2>&1; then
  [ -z "$(groff -man -ww -z "$prefix/share/man/man1/marvenna-map.1" 2>&1)" ] ||
    fail "marvenna-map.1 warns"
  [ -z "$(groff -man -ww -z "$prefix/share/man/man1/marvenna-tiles.1" 2>&1)" ] ||
    fail "marvenna-tiles.1 warns"
fi
QT_QPA_PLATFORM=offscreen "$prefix/bin/marvenna-tiles" export \
  "$prefix/share/marvenna/demo/erlenried.jpeg" "$scratch/demo.mbtiles" >"$scratch/tiles" ||
  fail "marvenna-tiles export"
grep -q '^rows: tms' "$scratch/tiles" || fail "marvenna-tiles read back no tile set"
"$prefix/bin/marvenna-map" info "$prefix/share/marvenna/demo/charts/erlenried-geo.tif" \
  >"$scratch/chart" || fail "marvenna-map"
grep -q '^format: GeoTIFF' "$scratch/chart" || fail "marvenna-map read no GeoTIFF"
"$prefix/bin/marvenna-convert" "$prefix/share/marvenna/demo/threshold.pos" "$scratch/t.gpx" ||
  fail "marvenna-convert"
grep -q '<wpt lat=' "$scratch/t.gpx" || fail "marvenna-convert wrote no waypoint"
grep -q 'PORT MAPPING' "$prefix/share/man/man1/marvenna.1" || fail "no port mapping"
grep -q 'SETTINGS FILE' "$prefix/share/man/man1/marvenna.1" || fail "no settings file"

"$prefix/bin/marvenna-nmea" "$prefix/share/marvenna/demo/demo-flight.nmea" >"$scratch/rows" ||
  fail "marvenna-nmea"
[ "$(wc -l <"$scratch/rows")" -gt 10 ] || fail "marvenna-nmea printed too little"

# The entry's command, unquoted, with the demo action's option.
program=$(printf '%s' "$exec_line" | sed 's/^"\(.*\)"$/\1/')
mkdir -p "$scratch/config"
HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORM=offscreen \
  "$program" --demo >"$scratch/out" 2>&1 &
app=$!
tries=0
while ! grep -q "demo receiver on" "$scratch/out"; do
  tries=$((tries + 1))
  [ $tries -le 100 ] || { cat "$scratch/out" >&2; fail "the installed program did not start its demo"; }
  kill -0 "$app" 2>/dev/null || { cat "$scratch/out" >&2; fail "the installed program ended"; }
  sleep 0.1
done
grep -q "($prefix/share/marvenna/demo/demo-flight.nmea)" "$scratch/out" ||
  { cat "$scratch/out" >&2; fail "the demo data was not the installed one"; }
sleep 0.5
kill -0 "$app" 2>/dev/null || { cat "$scratch/out" >&2; fail "the installed program ended"; }
echo "installed into $prefix and started"
