#!/usr/bin/env bash
# Rewrites tests/replay/*.expected from the current marvenna-nmea. Review the diff and explain
# every changed golden in its commit.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-build/tools/marvenna-nmea}
for log in tests/replay/*.nmea; do
  name=${log%.nmea}
  args=()
  [ -f "$name.args" ] && read -r -a args < "$name.args"
  "$tool" "${args[@]}" "$log" > "$name.expected"
done
git diff --stat -- tests/replay
