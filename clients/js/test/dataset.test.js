'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const dataset = require('../dataset.js');

const DATA = path.join(__dirname, '..', '..', '..', 'tests', 'data', 'dataset');
const FIXTURES = ['empty', 'mixed', 'long'];
const read = (name) => fs.readFileSync(path.join(DATA, name), 'utf8');

// The C++ writer's fixtures list cells as null or text; bring the reader's values to that form.
function asExpected(ds) {
  return {
    columns: ds.columns,
    rows: ds.rows.map((row) => row.map((v) => (v === null ? null : String(v)))),
  };
}

test('fixture replies decode to their rows (sync, node zlib)', () => {
  for (const name of FIXTURES) {
    const sets = dataset.readDatasetListSync(read(`${name}.reply.json`), zlib.inflateSync);
    assert.deepEqual(Object.keys(sets), ['QSQL']);
    assert.deepEqual(asExpected(sets.QSQL), JSON.parse(read(`${name}.expected.json`)), name);
  }
});

test('fixture replies decode with DecompressionStream', async () => {
  for (const name of FIXTURES) {
    const sets = await dataset.readDatasetList(read(`${name}.reply.json`));
    assert.deepEqual(asExpected(sets.QSQL), JSON.parse(read(`${name}.expected.json`)), name);
  }
});

test('cell kinds: big integers, dates, nulls, texts', () => {
  const sets = dataset.readDatasetListSync(read('mixed.reply.json'), zlib.inflateSync);
  const rows = dataset.rowsAsObjects(sets.QSQL);
  assert.equal(rows[0].CD_CLIENTE, 1);
  assert.equal(rows[0].VALOR, 1234.5);
  assert.equal(rows[0].DATA, '2021-11-23T14:05:09');
  assert.equal(rows[1].NOME, 'linha 1\r\nlinha 2 \\ 😀');
  assert.equal(rows[2].CD_CLIENTE, 9007199254740993n);
  assert.equal(rows[3].NOME, null);
  assert.deepEqual(sets.QSQL.columns[1], { name: 'NOME', type: 'text', size: 60 });
});

test('the long reply is broken into 76-character CR LF lines', () => {
  const packed = JSON.parse(read('long.reply.json')).result[0].fields.FDataSets.QSQL;
  const lines = packed.split('\r\n');
  assert.ok(lines.length > 100);
  lines.slice(0, -1).forEach((line) => assert.equal(line.length, 76));
  assert.ok(lines.at(-1).length <= 76);
});

test('damaged input is refused', () => {
  assert.throws(() => dataset.base64ToBytes('Zm9v!'), /not Base64/);
  assert.throws(() => dataset.base64ToBytes('Z'), /not Base64/);
  assert.throws(() => dataset.parseDataset(new Uint8Array([83, 68, 83, 50])), /bad magic/);
  const good = zlib.inflateSync(dataset.base64ToBytes(
    JSON.parse(read('mixed.reply.json')).result[0].fields.FDataSets.QSQL));
  assert.throws(() => dataset.parseDataset(good.subarray(0, good.length - 1)), /truncated/);
  assert.throws(() => dataset.readDatasetListSync('{"result":[{}]}', zlib.inflateSync),
    /FDataSets/);
});
