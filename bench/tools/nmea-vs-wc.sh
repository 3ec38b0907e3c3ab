#!/usr/bin/env bash
# marvenna-nmea's speed as a share of `wc -l`'s on the same file, in one run: both read the
# file (page cache warm) with their output to /dev/null, interleaved, and the medians of the
# wall-clock times give the ratio (wc's time over the tool's: 1 would be as fast as wc).
#
#   bench/tools/nmea-vs-wc.sh [BUILD] [FILE] [RUNS]
#
# BUILD defaults to build. Without FILE (or with FILE -) the demo flight is repeated into a
# scratch file of about 100 MB. RUNS (default 9) repetitions of each, alternating.
# NMEA_BASELINE=PROGRAM adds another build of the tool (the one before a change, say) to the
# same interleaved runs, so that both are measured under the same load.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
file=${2:--}
runs=${3:-9}
tool="$build/tools/marvenna-nmea"
[ -x "$tool" ] || { echo "no $tool: build the Release tree first" >&2; exit 1; }
baseline=${NMEA_BASELINE:-}
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "no $baseline" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ "$file" = - ]; then
  file="$scratch/demo-100mb.nmea"
  demo=data/demo/demo-flight.nmea
  copies=$(( (100 * 1000 * 1000 + $(stat -c %s "$demo") - 1) / $(stat -c %s "$demo") ))
  for _ in $(seq "$copies"); do cat "$demo"; done >"$file"
fi
bytes=$(stat -c %s "$file")

# Wall-clock nanoseconds of one run of "$@" with its output dropped.
elapsed() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $((end - start))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Warm the page cache and both programs.
wc -l "$file" >/dev/null
"$tool" "$file" >/dev/null
[ -z "$baseline" ] || "$baseline" "$file" >/dev/null

: >"$scratch/wc" && : >"$scratch/tool" && : >"$scratch/baseline"
for _ in $(seq "$runs"); do
  elapsed wc -l "$file" >>"$scratch/wc"
  [ -z "$baseline" ] || elapsed "$baseline" "$file" >>"$scratch/baseline"
  elapsed "$tool" "$file" >>"$scratch/tool"
done
wcNs=$(median <"$scratch/wc")
toolNs=$(median <"$scratch/tool")
baseNs=$([ -z "$baseline" ] || median <"$scratch/baseline")

awk -v b="$bytes" -v w="$wcNs" -v t="$toolNs" -v o="$baseNs" -v n="$runs" 'BEGIN {
  printf "input: %.1f MB, medians of %d interleaved runs\n", b / 1e6, n
  printf "wc -l          %8.1f ms  %8.1f MB/s\n", w / 1e6, b / (w / 1e3)
  if (o != "") {
    printf "baseline       %8.1f ms  %8.1f MB/s\n", o / 1e6, b / (o / 1e3)
    printf "ratio (baseline / wc -l speed): %.3f\n", w / o
  }
  printf "marvenna-nmea  %8.1f ms  %8.1f MB/s\n", t / 1e6, b / (t / 1e3)
  printf "ratio (marvenna-nmea / wc -l speed): %.3f\n", w / t
}'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
