#!/usr/bin/env bash
# Peak memory of the server for one large order upload: two bodies of about 55 MB (300,000 item
# lines of six fields, and 700,000 lines of one short field), each posted to a fresh demo server;
# prints the body size and the server's peak resident memory (VmHWM) before and after. The
# order names a customer the ERP does not have, so the call reads the whole envelope and then
# fails on its first statement: the figure is the cost of receiving and reading the body.
# Usage: bench/upload_body_memory.sh [path to a Release syncserver, default build/release/syncserver]
set -euo pipefail
cd "$(dirname "$0")/.."
server=${1:-build/release/syncserver}
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
pid=
python3 - "$work" <<'PY'
import sys
folder = sys.argv[1]
def envelope(items):
    return ('{"type":"utPedido.TListaPedido","id":1,"fields":{"FListaPedido":[{"type":'
            '"utPedido.TPedido","id":2,"fields":{"FTipo_Pedido":"C","FCd_Cliente":"999999",'
            '"FCd_Operador":"2","FItensPedido":[' + ",".join(items) +
            '],"FItensPedidoServico":null}}]}}')
wide = ['{"type":"utPedido.TItensPedido","id":%d,"fields":{"FCd_Produto":"1001","FQtd_Produto":'
        '"2","FVl_Unitario":"10,5","FCd_Contrato":"0","FVl_Desconto":"0","FObservacao":"linha %d '
        'do pedido"}}' % (k + 3, k) for k in range(300000)]
narrow = ['{"type":"utPedido.TItensPedido","id":%d,"fields":{"FCd_Produto":"1"}}' % (k + 3)
          for k in range(700000)]
open(folder + "/wide.json", "w").write(envelope(wide))
open(folder + "/narrow.json", "w").write(envelope(narrow))
PY
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
for body in wide narrow; do
  rm -rf "$work/demo"
  "$server" demo --dir "$work/demo" --port "$port" >"$work/server.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/datasnap/rest/TServerMethods1/EchoString/x" >/dev/null && break; sleep 0.2; done
  before=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  reply=$(curl -s -X POST --data-binary "@$work/$body.json" \
    "http://127.0.0.1:$port/datasnap/rest/TServerMethods1/%22SincronizarPedido%22/")
  after=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  bytes=$(stat -c %s "$work/$body.json")
  echo "$body: body $((bytes / 1048576)) MiB, peak $((before / 1024)) -> $((after / 1024)) MiB" \
    "($(python3 -c "print(round(($after - $before) * 1024 / $bytes, 1))")x the body), reply $reply"
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
