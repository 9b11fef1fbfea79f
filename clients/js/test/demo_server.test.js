'use strict';
// Every RetornaSelect key against a running demo server, decoded by this reader. Runs when
// SYNC_SERVER_BINARY names the built server (it starts `syncserver demo` on a free port in a
// temporary folder); skipped otherwise.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const dataset = require('../dataset.js');

const BINARY = process.env.SYNC_SERVER_BINARY;

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function today() {
  const d = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${two(d.getDate())}/${two(d.getMonth() + 1)}/${d.getFullYear()}`;
}

async function call(port, method, args) {
  const target = `/datasnap/rest/TServerMethods1/${method}/` + args.map(encodeURIComponent).join('/');
  const reply = await fetch(`http://127.0.0.1:${port}${target}`);
  return JSON.parse(await reply.text());
}

test('every key decodes from a running demo server', { skip: !BINARY }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sync_demo_'));
  const port = await freePort();
  const server = spawn(BINARY, ['demo', '--dir', dir, '--port', String(port)], { stdio: 'ignore' });
  try {
    for (let i = 0; ; ++i) {
      try {
        await call(port, 'EchoString', ['x']);
        break;
      } catch (e) {
        if (i > 300) throw e;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    const keys = [
      ['AGENDA_RESIDUO', 'NULL', '', '', '', ''],
      ['HISTORICO_PEDIDO_CLIENTE', 'NULL', '2', 'NULL', '', ''],
      ['HISTORICO_PEDIDO_OPERADOR', 'NULL', '2', today(), '', ''],
      ['HISTORICO_PEDIDO_OPERADOR_ITENS', 'NULL', '', 'Orçamento', '6001', '0'],
      ['HISTORICO_PEDIDO_OPERADOR_ITENS_DEVOLVIDO', 'NULL', '', 'Orçamento', '6002', '1'],
      ['HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE', 'NULL', '', 'Orçamento', '6001', '1'],
      ['IMPOSTO_PEDIDO_COTACAO', 'NULL', '', '7001', '', ''],
      ['INVENTARIO', 'NULL', '', '', '', ''],
      ['ITENS_INVENTARIO', 'NULL', '', '', '', ''],
      ['DASHBOARD_META_OPERADOR_TOTAL', 'NULL', '2', today(), '', ''],
      ['DASHBOARD_META_OPERADOR_CATEGORIA', 'NULL', '2', today(), '', ''],
      ['DASHBOARD_META_OPERADOR_ACOMPANHAMENTO', 'NULL', '2', '', '', ''],
      ['PESQUISA_CAMPO_DINAMICO_VENDA', 'NULL', '', 'SELECT 1 X FROM DUAL', '', ''],
      ['CONSUMO_COMANDA', 'NULL', '', '1', '', ''],
      ['CONSUMO_COMANDA_TOTAL', 'NULL', '', '1', '', ''],
      ['PARAMETRO_VL_COUVERT', 'NULL', '', '', '', ''],
      ['APROPRIACAO_SERVICO_ONLINE', 'NULL', '3', '9001', '', ''],
      ['APROPRIACAO_SERVICO_ONLINE_EQUIPAMENTO', 'NULL', '', '106', '9001', ''],
    ];
    for (const args of keys) {
      // An empty text at the end of a REST path is lost: "NULL" is the empty value here.
      const reply = await call(port, 'RetornaSelect', args.map((a) => (a === '' ? 'NULL' : a)));
      assert.ok(reply.result, `${args[0]}: ${JSON.stringify(reply)}`);
      const sets = dataset.readDatasetListSync(reply.result[0], zlib.inflateSync);
      assert.deepEqual(Object.keys(sets), ['QSQL'], args[0]);
      assert.ok(sets.QSQL.columns.length > 0, args[0]);
    }
  } finally {
    server.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
