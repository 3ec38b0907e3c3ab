#!/bin/sh
# marvenna-map end to end on the demo charts: where and locate round trip within a thousandth
# of a pixel, "info" of each convention, a ".cal" beside the image wins, messages and exit
# statuses of files it cannot read and of damaged input.
# Usage: MapToolTest.sh MARVENNA_MAP DEMO_FOLDER
set -u
tool=$1
demo=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CACHE_HOME="$scratch/cache"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

charts="$demo/erlenried.jpeg $demo/charts/erlenried-lcc.map $demo/charts/erlenried-lcc.jpeg
$demo/charts/erlenried-utm.jgw $demo/charts/erlenried-utm.jpeg $demo/charts/erlenried.kmz
$demo/charts/erlenried-geo.tif"
pixels="0 0
550 295
275 147.5
12.25 280.75
-30 400"
for chart in $charts; do
  printf '%s\n' "$pixels" >"$scratch/pixels"
  "$tool" where "$chart" <"$scratch/pixels" >"$scratch/positions" || fail "where $chart"
  "$tool" locate "$chart" <"$scratch/positions" >"$scratch/back" || fail "locate $chart"
  paste -d ' ' "$scratch/pixels" "$scratch/back" | awk -v chart="$chart" '
    { dx = $1 - $3; dy = $2 - $4; if (dx < 0) dx = -dx; if (dy < 0) dy = -dy
      if (dx > 0.001 || dy > 0.001) { print "round trip of " $1 "," $2 " on " chart ": " $3 "," $4; bad = 1 } }
    END { exit bad }' || fail "round trip on $chart"
done

expect_info() {  # CHART FORMAT KIND PROJECTION
  "$tool" info "$1" >"$scratch/info" || { fail "info $1"; return; }
  grep -q "^format: $2 " "$scratch/info" || fail "format of $1: $(cat "$scratch/info")"
  grep -q "^kind: $3\$" "$scratch/info" || fail "kind of $1: $(cat "$scratch/info")"
  grep -q "^projection: $4" "$scratch/info" || fail "projection of $1: $(cat "$scratch/info")"
}
expect_info "$demo/erlenried.jpeg" "calibration file" "linear" "Latitude/Longitude"
expect_info "$demo/charts/erlenried-lcc.jpeg" "OziExplorer map" "affine in a projected plane" \
  "Lambert Conformal Conic (parallels 48 and 48.6"
expect_info "$demo/charts/erlenried-utm.jpeg" "world file" "affine in a projected plane" \
  "UTM zone 32N"
expect_info "$demo/charts/erlenried.kmz" "KMZ" "affine in latitude/longitude" "Latitude/Longitude"
expect_info "$demo/charts/erlenried-geo.tif" "GeoTIFF" "affine in latitude/longitude" \
  "Latitude/Longitude"
grep -q "^top-left: 48.340000000 10.405000000\$" "$scratch/info" || fail "GeoTIFF corner"
# The KMZ's image went into our cache folder.
ls "$scratch/cache/marvenna/charts/"erlenried-*.jpg >/dev/null 2>&1 || fail "KMZ image copy"

# A .cal beside the image wins over the .map beside it.
cp "$demo/charts/erlenried-lcc.jpeg" "$demo/charts/erlenried-lcc.map" "$scratch/"
printf '$GPMAP,erlenried-lcc.jpeg*\r\n$GPML,1.00000*\r\n$GPMR,2.00000*\r\n$GPMT,3.00000*\r\n$GPMB,2.00000*\r\n' \
  >"$scratch/erlenried-lcc.cal"
[ "$("$tool" where "$scratch/erlenried-lcc.jpeg" 0 0)" = "3.000000000 1.000000000" ] ||
  fail ".cal does not win"

# Files it cannot read: status 1, a message naming the file and the reason.
"$tool" info "$scratch/missing.map" 2>"$scratch/err" >/dev/null
[ $? -eq 1 ] || fail "missing file status"
grep -q "^marvenna-map: $scratch/missing.map: No such file or directory\$" "$scratch/err" ||
  fail "missing file message: $(cat "$scratch/err")"
printf 'OziExplorer Map Data File Version 2.2\r\nx\r\nx.jpg\r\n1 ,Map Code,\r\nPotsdam Rauenberg DHDN,WGS 84\r\nR\r\nR\r\nM\r\nMap Projection,Latitude/Longitude,\r\n' \
  >"$scratch/dhdn.map"
"$tool" info "$scratch/dhdn.map" 2>"$scratch/err" >/dev/null
[ $? -eq 1 ] || fail "datum status"
grep -q "dhdn.map: datum Potsdam Rauenberg DHDN is not WGS 84\$" "$scratch/err" ||
  fail "datum message: $(cat "$scratch/err")"
mkfifo "$scratch/fifo.map"
"$tool" info "$scratch/fifo.map" 2>"$scratch/err" >/dev/null
[ $? -eq 1 ] || fail "FIFO status"
grep -q "fifo.map: " "$scratch/err" || fail "FIFO message: $(cat "$scratch/err")"

# Damaged input lines: "-" in their place, a message, status 1; the other lines answered.
printf '48.31 10.47\nnonsense\n48.32,10.48\n' | "$tool" locate "$demo/erlenried.jpeg" \
  >"$scratch/out" 2>"$scratch/err"
[ $? -eq 1 ] || fail "damaged line status"
[ "$(sed -n 2p "$scratch/out")" = "-" ] || fail "damaged line output: $(cat "$scratch/out")"
[ "$(wc -l <"$scratch/out")" -eq 3 ] || fail "one output line per input line"
grep -q "line 2: not two numbers" "$scratch/err" || fail "damaged line message"

# Usage errors: status 2.
for args in "" "info" "frobnicate x" "locate $demo/erlenried.jpeg 1" "where $demo/erlenried.jpeg a b"; do
  # shellcheck disable=SC2086
  "$tool" $args >/dev/null 2>&1
  [ $? -eq 2 ] || fail "usage status of '$args'"
done

[ "$failures" -eq 0 ] || exit 1
echo "ok"
