#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a bounded time. A target named fuzz_NAME built
# from fuzz/SUB/ takes its seeds from fuzz/SUB/NAME.seeds/; the seeds are copied into a
# scratch folder so that what the fuzzer finds never lands in the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-20}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
count=0
while IFS= read -r target; do
  name=$(basename "$target")
  name=${name#fuzz_}
  sub=$(basename "$(dirname "$target")")
  corpus="$scratch/$name"
  mkdir -p "$corpus"
  if [ -d "fuzz/$sub/$name.seeds" ]; then
    cp -r "fuzz/$sub/$name.seeds/." "$corpus/"
  fi
  echo "-- fuzz_$name: ${seconds} s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$scratch/" -print_final_stats=0 "$corpus" >"$scratch/$name.log" 2>&1; then
    echo "fuzz_$name FAILED:"
    tail -n 60 "$scratch/$name.log"
    for a in "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* "$scratch"/oom-*; do
      [ -f "$a" ] && { echo "input ($a):"; od -c "$a" | head -n 20; }
    done
    status=1
  else
    grep -E '^#[0-9]+.*DONE' "$scratch/$name.log" | tail -n 1 || true
  fi
  count=$((count + 1))
done < <(find "$build/fuzz" -type f -executable -name 'fuzz_*' | sort)

if [ "$count" -eq 0 ]; then
  echo "no fuzz targets were built"
  exit 1
fi
echo "fuzz: $count targets run"
exit $status
