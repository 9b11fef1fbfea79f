// Reader for the dataset lists the sync server answers (RetornaSelect), without dependencies.
//
// A reply looks like
//   {"result":[{"type":"DataSets.TFDJSONDataSets","id":1,"fields":{"FDataSets":{"QSQL":"..."}}}]}
// and every member of "FDataSets" is a packed result set: the storage bytes, compressed with
// zlib, in Base64 lines of 76 characters separated by CR LF. docs/dataset-format.md gives the
// byte layout.
//
// Inflating is left to the caller so the module runs anywhere: pass a synchronous function
// (node: require('zlib').inflateSync) to the *Sync readers, or use the async readers, which rely
// on DecompressionStream('deflate') (browsers, node 18+).
//
// Cell values: null; integers as numbers (as BigInt beyond 2^53); other numbers as numbers;
// texts as strings; dates as "YYYY-MM-DDTHH:MM:SS" (no time zone: the database's local time).
'use strict';

const MAGIC = 'SDS1';
const COLUMN_TYPES = { 1: 'number', 2: 'text', 3: 'date' };
const LIST_FIELD = 'FDataSets';

const B64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const B64_VALUES = new Int16Array(256).fill(-1);
for (let i = 0; i < 64; i++) B64_VALUES[B64.charCodeAt(i)] = i;

// Base64 text (line breaks and blanks allowed, padding optional) -> Uint8Array.
function base64ToBytes(text) {
  const out = new Uint8Array(Math.floor((text.length * 3) / 4) + 3);
  let n = 0;
  let acc = 0;
  let have = 0;
  let padding = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 13 || c === 10 || c === 32 || c === 9) continue;
    if (c === 61) { padding++; continue; }
    const v = c < 256 ? B64_VALUES[c] : -1;
    if (v < 0 || padding) throw new Error('Invalid dataset: packed text is not Base64');
    acc = (acc << 6) | v;
    if (++have === 4) {
      out[n++] = (acc >> 16) & 255;
      out[n++] = (acc >> 8) & 255;
      out[n++] = acc & 255;
      acc = 0;
      have = 0;
    }
  }
  if (have === 1 || (padding && (have === 0 || have + padding !== 4))) {
    throw new Error('Invalid dataset: packed text is not Base64');
  }
  if (have === 2) out[n++] = (acc >> 4) & 255;
  if (have === 3) {
    out[n++] = (acc >> 10) & 255;
    out[n++] = (acc >> 2) & 255;
  }
  return out.subarray(0, n);
}

// Storage bytes -> { columns: [{name, type, size}], rows: [[cell, ...], ...] }.
function parseDataset(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const utf8 = new TextDecoder('utf-8');
  let pos = 0;
  const need = (count) => {
    if (bytes.byteLength - pos < count) throw new Error('Invalid dataset: truncated');
  };
  const u8 = () => { need(1); return view.getUint8(pos++); };
  const u32 = () => { need(4); const v = view.getUint32(pos, true); pos += 4; return v; };
  const text = () => {
    const size = u32();
    need(size);
    const s = utf8.decode(bytes.subarray(pos, pos + size));
    pos += size;
    return s;
  };
  const pad = (v, width) => String(v).padStart(width, '0');

  need(4);
  if (String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]) !== MAGIC) {
    throw new Error('Invalid dataset: bad magic');
  }
  pos = 4;
  const columnCount = u32();
  const columns = [];
  for (let i = 0; i < columnCount; i++) {
    const name = text();
    const type = COLUMN_TYPES[u8()];
    if (!type) throw new Error('Invalid dataset: unknown column type');
    need(4);
    const size = view.getInt32(pos, true);
    pos += 4;
    columns.push({ name, type, size });
  }
  const rowCount = u32();
  if (columnCount === 0 ? rowCount !== 0 : rowCount > (bytes.byteLength - pos) / columnCount) {
    throw new Error('Invalid dataset: row count beyond the data');
  }
  const rows = [];
  for (let r = 0; r < rowCount; r++) {
    const row = new Array(columnCount);
    for (let c = 0; c < columnCount; c++) {
      const tag = u8();
      switch (tag) {
        case 0: row[c] = null; break;
        case 1: {
          need(8);
          const v = view.getBigInt64(pos, true);
          pos += 8;
          row[c] = v >= BigInt(Number.MIN_SAFE_INTEGER) && v <= BigInt(Number.MAX_SAFE_INTEGER)
            ? Number(v) : v;
          break;
        }
        case 2: need(8); row[c] = view.getFloat64(pos, true); pos += 8; break;
        case 3: row[c] = text(); break;
        case 4: {
          need(7);
          const year = view.getInt16(pos, true);
          const [mo, d, h, mi, s] = bytes.subarray(pos + 2, pos + 7);
          pos += 7;
          row[c] = `${pad(year, 4)}-${pad(mo, 2)}-${pad(d, 2)}T${pad(h, 2)}:${pad(mi, 2)}:${pad(s, 2)}`;
          break;
        }
        default: throw new Error('Invalid dataset: unknown cell tag ' + tag);
      }
    }
    rows.push(row);
  }
  if (pos !== bytes.byteLength) throw new Error('Invalid dataset: bytes after the last row');
  return { columns, rows };
}

// The packed text of one set -> dataset, with `inflate(Uint8Array) -> Uint8Array` (zlib format).
function unpackDatasetSync(packed, inflate) {
  const inflated = inflate(base64ToBytes(packed));
  return parseDataset(new Uint8Array(inflated.buffer, inflated.byteOffset, inflated.byteLength));
}

async function inflateWithStreams(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

async function unpackDataset(packed, inflate = inflateWithStreams) {
  const inflated = await inflate(base64ToBytes(packed));
  return parseDataset(new Uint8Array(inflated.buffer, inflated.byteOffset, inflated.byteLength));
}

// The packed members of a reply (JSON text or parsed) or of the list envelope alone.
function packedSets(reply) {
  let value = typeof reply === 'string' ? JSON.parse(reply) : reply;
  if (value && Array.isArray(value.result)) value = value.result[0];
  const sets = value && value.fields && value.fields[LIST_FIELD];
  if (!sets || typeof sets !== 'object') {
    throw new Error('Invalid dataset list: no "fields"."FDataSets" object');
  }
  return Object.entries(sets);
}

// Reply -> { QSQL: dataset, ... } in the reply's order.
function readDatasetListSync(reply, inflate) {
  const out = {};
  for (const [name, packed] of packedSets(reply)) out[name] = unpackDatasetSync(packed, inflate);
  return out;
}

async function readDatasetList(reply, inflate = inflateWithStreams) {
  const out = {};
  for (const [name, packed] of packedSets(reply)) out[name] = await unpackDataset(packed, inflate);
  return out;
}

// Rows as objects keyed by column name.
function rowsAsObjects(dataset) {
  return dataset.rows.map((row) => {
    const o = {};
    dataset.columns.forEach((c, i) => { o[c.name] = row[i]; });
    return o;
  });
}

const api = {
  base64ToBytes, parseDataset, unpackDataset, unpackDatasetSync, readDatasetList,
  readDatasetListSync, rowsAsObjects,
};
if (typeof module !== 'undefined' && module.exports) module.exports = api;
else globalThis.SyncDataset = api;
