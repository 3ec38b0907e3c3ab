#!/usr/bin/env bash
# The whole test command: the format check, the Release build's CTest suite, the same unit tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, every libFuzzer target for a bounded time on
# its seed corpus, then the tests that run the reader thread and marvenna-nmea's two threads
# under ThreadSanitizer. Any failure fails the command.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
werror=OFF
[ -n "${CI:-}" ] && werror=ON
fuzz_seconds=${FUZZ_SECONDS:-20}

echo "== Format"
scripts/check-format.sh

# The GPX 1.1 schema for the schema tests, into the test cache (they skip without it).
scripts/fetch-gpx-schema.sh

echo "== Release build and unit tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMARVENNA_WERROR=$werror >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and unit tests"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARVENNA_SANITIZE=ON \
  -DMARVENNA_BENCH=OFF -DMARVENNA_WERROR=$werror >/dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== libFuzzer targets, ${fuzz_seconds} s each"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARVENNA_FUZZ=ON \
  -DMARVENNA_WERROR=$werror >/dev/null
cmake --build build-fuzz -j "$jobs"
scripts/run-fuzzers.sh build-fuzz "$fuzz_seconds"

echo "== ThreadSanitizer build and the tests that run the reader thread and marvenna-nmea's threads"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARVENNA_TSAN=ON \
  -DMARVENNA_BENCH=OFF -DMARVENNA_WERROR=$werror >/dev/null
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs"
