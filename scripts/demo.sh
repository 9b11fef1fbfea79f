#!/usr/bin/env bash
# Installs what is missing, builds the server and starts it in the foreground on the embedded
# demo ERP. Extra arguments go to `syncserver demo` (for example --port 8080).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSYNC_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target syncserver
exec build/release/syncserver demo --dir demo "$@"
