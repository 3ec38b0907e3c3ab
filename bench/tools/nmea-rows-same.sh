#!/usr/bin/env bash
# Whether two builds of marvenna-nmea write the same bytes: the demo flight repeated to about
# 100 MB, the replay tests' inputs, and random damaged sentences, each with no option, with
# --target, with --own --target and with --talkers, from a file and from a pipe.
#
#   bench/tools/nmea-rows-same.sh OLD NEW [DAMAGED_COUNT] [SEED]
#
# OLD and NEW are the two programs. DAMAGED_COUNT (default 300000) sentences are made by
# bench/tools/damaged-sentences.py with SEED (default 1). Prints each difference and fails
# on any.
set -euo pipefail
cd "$(dirname "$0")/../.."
old=$1
new=$2
count=${3:-300000}
seed=${4:-1}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

demo=data/demo/demo-flight.nmea
copies=$(( (100 * 1000 * 1000 + $(stat -c %s "$demo") - 1) / $(stat -c %s "$demo") ))
for _ in $(seq "$copies"); do cat "$demo"; done >"$scratch/demo-100mb.nmea"
python3 bench/tools/damaged-sentences.py "$count" "$seed" "$demo" tests/replay/*.nmea \
  >"$scratch/damaged.nmea"
# The damaged sentences again after the whole demo flight, so that they meet a full state.
cat "$demo" "$scratch/damaged.nmea" >"$scratch/damaged-after-demo.nmea"

status=0
compare() {  # name, then the arguments of both programs
  local name=$1
  shift
  local oldStatus=0 newStatus=0
  "$old" "$@" >"$scratch/old.out" 2>"$scratch/old.err" || oldStatus=$?
  "$new" "$@" >"$scratch/new.out" 2>"$scratch/new.err" || newStatus=$?
  if cmp -s "$scratch/old.out" "$scratch/new.out" && cmp -s "$scratch/old.err" "$scratch/new.err" &&
    [ "$oldStatus" = "$newStatus" ]; then
    echo "same: $name ($(wc -l <"$scratch/new.out") rows)"
  else
    echo "DIFFERENT: $name (exit $oldStatus and $newStatus)"
    cmp "$scratch/old.out" "$scratch/new.out" || true
    status=1
  fi
}

for input in "$scratch/demo-100mb.nmea" "$scratch/damaged.nmea" "$scratch/damaged-after-demo.nmea" \
  tests/replay/*.nmea; do
  for options in "" "--target 48.1,11.6" "--own --target 48.1,11.6" "--talkers GN,GL,GA,GB,BD"; do
    # shellcheck disable=SC2086 # the options are words
    compare "$(basename "$input") $options" $options "$input"
  done
done
# From a pipe: the same bytes as from the file.
for options in "" "--own --talkers GN,GL"; do
  oldStatus=0 newStatus=0
  # shellcheck disable=SC2086
  cat "$scratch/damaged-after-demo.nmea" | "$old" $options >"$scratch/old.out" || oldStatus=$?
  # shellcheck disable=SC2086
  cat "$scratch/damaged-after-demo.nmea" | "$new" $options - >"$scratch/new.out" || newStatus=$?
  if cmp -s "$scratch/old.out" "$scratch/new.out" && [ "$oldStatus" = "$newStatus" ]; then
    echo "same: standard input $options"
  else
    echo "DIFFERENT: standard input $options"
    status=1
  fi
done
exit $status
