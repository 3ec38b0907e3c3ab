#!/usr/bin/env bash
# Fails on a C++ source or header that .clang-format would change, naming each one
# (`make format` re-formats the tree; tables kept as written sit between clang-format off/on).
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.cpp' '*.h')
else
  files=$(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
bad=0
for f in $files; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "not formatted as .clang-format says: $f"
    bad=1
  fi
done
if [ "$bad" -ne 0 ]; then
  echo "run 'make format' (or clang-format -i on the files above)"
  exit 1
fi
echo "format: every source as .clang-format says"
