#!/bin/sh
# marvenna-map against independent projection code: GDAL's gdaltransform (its own readers of
# the .map, KMZ and GeoTIFF, and PROJ) and GeographicLib's GeoConvert (UTM of the world file's
# plane). Positions agree within a metre, pixels within a hundredth of a pixel. Exits 77
# (skipped) when the tools are not installed.
# Usage: MapToolOracleTest.sh MARVENNA_MAP DEMO_FOLDER
set -u
tool=$1
demo=$2
for t in gdaltransform GeoConvert; do
  command -v "$t" >/dev/null 2>&1 || { echo "SKIP: $t is not installed"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CACHE_HOME="$scratch/cache"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pixels="0 0
550 295
275 147.5
100.5 20.25
480 260"
printf '%s\n' "$pixels" >"$scratch/pixels"

# LAT LON pairs of two files agree within a metre.
compare() {  # A B WHAT
  paste -d ' ' "$1" "$2" | awk -v what="$3" '
    { dn = ($1 - $3) * 111320; de = ($2 - $4) * 111320 * cos($1 * 3.14159265 / 180)
      if (dn * dn + de * de > 1.0) { print what ": " $0; bad = 1 } }
    END { if (NR == 0) bad = 1; exit bad }' || fail "$3"
}

for chart in "$demo/charts/erlenried-lcc.map" "$demo/charts/erlenried.kmz" \
             "$demo/charts/erlenried-geo.tif"; do
  "$tool" where "$chart" <"$scratch/pixels" >"$scratch/ours" || fail "where $chart"
  gdaltransform -t_srs EPSG:4326 "$chart" <"$scratch/pixels" 2>/dev/null |
    awk '{ printf "%.9f %.9f\n", $2, $1 }' >"$scratch/gdal"
  compare "$scratch/ours" "$scratch/gdal" "gdaltransform on $chart"
done

# The world file: its plane coordinates by its six numbers, to latitude and longitude by
# GeoConvert; and back: GeoConvert's UTM of a position, to a pixel by the world file.
jgw="$demo/charts/erlenried-utm.jgw"
awk 'NR == FNR { v[FNR] = $1; next }
     { x = $1 - 0.5; y = $2 - 0.5
       printf "32n %.4f %.4f\n", v[1] * x + v[3] * y + v[5], v[2] * x + v[4] * y + v[6] }' \
  "$jgw" "$scratch/pixels" | GeoConvert -g -p 9 | awk '{ printf "%.9f %.9f\n", $1, $2 }' \
  >"$scratch/geoconvert"
"$tool" where "$jgw" <"$scratch/pixels" >"$scratch/ours"
compare "$scratch/ours" "$scratch/geoconvert" "GeoConvert on $jgw"
printf '48.3184 10.4527\n48.30 10.50\n48.335 10.41\n' >"$scratch/positions"
GeoConvert -u -p 6 <"$scratch/positions" | awk 'NR == FNR { v[FNR] = $1; next }
  { e = $2 - v[5]; n = $3 - v[6]; det = v[1] * v[4] - v[3] * v[2]
    printf "%.4f %.4f\n", (v[4] * e - v[3] * n) / det + 0.5, (v[1] * n - v[2] * e) / det + 0.5 }' \
  "$jgw" - >"$scratch/pixels-geoconvert"
"$tool" locate "$jgw" <"$scratch/positions" >"$scratch/pixels-ours"
paste -d ' ' "$scratch/pixels-ours" "$scratch/pixels-geoconvert" | awk '
  { dx = $1 - $3; dy = $2 - $4; if (dx * dx + dy * dy > 0.0001) { print "locate: " $0; bad = 1 } }
  END { exit bad }' || fail "locate against GeoConvert"

[ "$failures" -eq 0 ] || exit 1
echo "ok"
