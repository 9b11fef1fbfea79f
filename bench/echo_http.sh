#!/usr/bin/env bash
# EchoString over HTTP keep-alive: the sync server against a bare Beast server, the sync server
# with its call metrics on against it with them off, and with authentication required against it
# without (the same account on every call), all driven by wrk with the same load; then what
# 10,000 idle sessions cost (memory, descriptors), then EchoString's latency while a five-second
# query holds a worker.
# Usage: bench/echo_http.sh [seconds per run, default 10] [wrk connections, default 16]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
connections=${2:-16}
build=build/release
# -Wno-restrict: GCC 12 reports false -Wrestrict overlaps in inlined std::string code at -O3.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSYNC_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-Wno-restrict" >/dev/null
cmake --build "$build" -j 2 --target echo_http_bench idle_sessions_bench >/dev/null
bench="$build/bench/echo_http_bench"

pick_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# Devices send their session back; each request takes the next of the sessions opened first,
# so calls spread over as many sessions as there are connections.
lua=$(mktemp --suffix=.lua)
trap 'rm -f "$lua"' EXIT
cat >"$lua" <<'LUA'
local sessions = {}
local next_session = 1
function init(args) sessions = args end
local authorization = os.getenv("ECHO_AUTHORIZATION")
function request()
  local headers = {}
  if authorization and authorization ~= "" then headers["Authorization"] = authorization end
  if #sessions > 0 then
    headers["Pragma"] = "dssession=" .. sessions[next_session]
    next_session = next_session % #sessions + 1
  end
  return wrk.format("GET", nil, headers)
end
LUA

run() {  # mode -> requests per second (ECHO_AUTHORIZATION: the header every request sends)
  local mode=$1 port pid rps url sessions=() auth=()
  [ -n "${ECHO_AUTHORIZATION:-}" ] && auth=(-H "Authorization: $ECHO_AUTHORIZATION")
  port=$(pick_port)
  "$bench" "$mode" "$port" >/tmp/echo_http_$mode.log 2>&1 &
  pid=$!
  for _ in $(seq 50); do grep -q ready /tmp/echo_http_$mode.log && break; sleep 0.1; done
  url="http://127.0.0.1:$port/datasnap/rest/TServerMethods1/EchoString/abc"
  for _ in $(seq "$connections"); do
    sessions+=("$(curl -si "${auth[@]}" "$url" | sed -n 's/^Pragma: dssession=\([0-9A-F]*\),.*/\1/p')")
  done
  wrk -t1 -c"$connections" -d"${seconds}s" -s "$lua" "$url" -- "${sessions[@]}" \
    >/tmp/echo_http_$mode.wrk
  kill "$pid"
  wait "$pid" || true
  rps=$(awk '/Requests\/sec/ {print $2}' /tmp/echo_http_$mode.wrk)
  echo "$rps"
}

# Alternated, three runs each, so both see the same state of the machine; medians compared.
median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }
sync_runs=()
metrics_runs=()
bare_runs=()
for _ in 1 2 3; do
  sync_runs+=("$(run serve)")
  metrics_runs+=("$(run metrics)")
  bare_runs+=("$(run bare)")
done
sync_rps=$(median "${sync_runs[@]}")
metrics_rps=$(median "${metrics_runs[@]}")
bare_rps=$(median "${bare_runs[@]}")
echo "sync server:  $sync_rps requests/s (runs: ${sync_runs[*]})"
echo "with metrics: $metrics_rps requests/s (runs: ${metrics_runs[*]})"
echo "bare Beast:   $bare_rps requests/s (runs: ${bare_runs[*]})"
awk -v a="$sync_rps" -v b="$bare_rps" 'BEGIN { printf "ratio:        %.2f (target >= 0.70)\n", a / b }'
awk -v a="$metrics_rps" -v b="$sync_rps" \
  'BEGIN { printf "metrics cost: %.2f of the calls without (target >= 0.95)\n", a / b }'
"$build/bench/idle_sessions_bench" 10000
"$bench" busy 20000

# Authentication on against off: alternated, three runs each, medians compared.
plain_runs=()
auth_runs=()
for _ in 1 2 3; do
  plain_runs+=("$(run serve)")
  auth_runs+=("$(ECHO_AUTHORIZATION="Basic $(printf bench:bench | base64)" run serve-auth)")
done
plain_rps=$(median "${plain_runs[@]}")
auth_rps=$(median "${auth_runs[@]}")
echo "authentication off: $plain_rps requests/s (runs: ${plain_runs[*]})"
echo "authentication on:  $auth_rps requests/s (runs: ${auth_runs[*]})"
awk -v a="$auth_rps" -v b="$plain_rps" 'BEGIN { printf "ratio:              %.2f (target >= 0.90)\n", a / b }'
