#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit and end-to-end
# suites under AddressSanitizer and UBSan, the JavaScript client tests, and a bounded run of
# each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)

# Every C++ file follows the root .clang-format.
find src tests bench fuzz cmake packaging -name '*.cc' -o -name '*.h' | xargs clang-format --dry-run --Werror

# One build serves both purposes: every suite runs under AddressSanitizer and UBSan, so a pass
# means correct and clean; the benchmarks are compiled in it too, so they cannot rot.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSYNC_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs"

if [ -d clients/js/test ]; then
  SYNC_SERVER_BINARY="$PWD/build/asan/syncserver" node --test clients/js/test/
fi

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DSYNC_FUZZ=ON -DSYNC_BUILD_TESTS=OFF -DSYNC_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzzers
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  corpus="fuzz/corpus/$(basename "$target")"
  mkdir -p "build/fuzz/corpus/$(basename "$target")"
  "$target" -max_total_time=30 -rss_limit_mb=2048 "build/fuzz/corpus/$(basename "$target")" \
    $( [ -d "$corpus" ] && echo "$corpus" )
done
echo "All tests passed."
