'use strict';
// The status page: logs in, shows the server's figures and runs the API explorer. Every text
// from the server goes into the page as text, never as markup.

const REST = '/datasnap/rest/TServerMethods1/';
const REFRESH_MS = 10000;
const MAX_REPLY_CHARS = 200000;
let session = '';
let timer = null;

const $ = (id) => document.getElementById(id);

function element(tag, text, className) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = String(text);
  if (className) e.className = className;
  return e;
}

function showLogin(message) {
  clearInterval(timer);
  $('main').hidden = true;
  $('logout').hidden = true;
  $('login-form').hidden = false;
  $('login-error').textContent = message || '';
}

function formatUptime(seconds) {
  const d = Math.floor(seconds / 86400);
  const h = Math.floor((seconds % 86400) / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  return `${d}d ${h}h ${m}m ${seconds % 60}s`;
}

function renderFacts(data) {
  $('version').textContent = 'version ' + data.version;
  const facts = $('facts');
  facts.replaceChildren();
  const db = data.database;
  const rows = [
    ['Uptime', formatUptime(data.uptime_seconds)],
    ['Database', `${db.kind}: ${db.name} (${db.connected ? 'connected' : 'not connected'})`],
    ['Sessions', data.sessions],
    ['Connections', data.connections],
  ];
  for (const [name, value] of rows) {
    facts.append(element('dt', name), element('dd', value));
  }
  $('log').textContent = data.log.join('\n');
}

function argumentInput(kind, index) {
  const input = element('input');
  input.dataset.kind = kind;
  input.title = `argument ${index + 1}: ${kind}`;
  if (kind === 'boolean') {
    input.type = 'checkbox';
  } else {
    input.placeholder = kind;
  }
  return input;
}

function renderMethods(methods) {
  const body = $('methods').tBodies[0];
  if (body.rows.length === methods.length) {
    // Keep what was typed: only the counts change.
    methods.forEach((m, i) => {
      body.rows[i].cells[1].textContent = m.ok ?? '';
      body.rows[i].cells[2].textContent = m.errors ?? '';
    });
    return;
  }
  body.replaceChildren();
  for (const m of methods) {
    const row = body.insertRow();
    row.dataset.method = m.name;
    row.append(element('td', m.name), element('td', m.ok ?? '', 'count'),
               element('td', m.errors ?? '', 'count'));
    const args = element('td');
    m.parameters.forEach((kind, i) => args.append(argumentInput(kind, i)));
    const button = element('button', 'Call');
    button.type = 'button';
    button.className = 'call';
    button.addEventListener('click', () => callMethod(m.name, args));
    const action = element('td');
    action.append(button);
    row.append(args, action);
  }
  filterMethods();
}

function filterMethods() {
  const text = $('filter').value.toLowerCase();
  for (const row of $('methods').tBodies[0].rows) {
    row.hidden = text !== '' && !row.dataset.method.toLowerCase().includes(text);
  }
}

async function refresh() {
  const reply = await fetch('/status/data', { cache: 'no-store' });
  if (reply.status === 401) {
    showLogin('');
    return false;
  }
  const data = await reply.json();
  renderFacts(data);
  renderMethods(data.methods);
  return true;
}

async function start() {
  if (await refresh()) {
    $('login-form').hidden = true;
    $('main').hidden = false;
    $('logout').hidden = false;
    clearInterval(timer);
    timer = setInterval(refresh, REFRESH_MS);
  }
}

async function login(event) {
  event.preventDefault();
  const reply = await fetch('/status/login', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ user: $('user').value, password: $('password').value }),
  });
  if (reply.status !== 204) {
    showLogin(reply.status === 401 ? 'Wrong user or password' : `Login failed (${reply.status})`);
    return;
  }
  $('password').value = '';
  await start();
}

function argumentValue(input) {
  const kind = input.dataset.kind;
  if (kind === 'boolean') return input.checked;
  if (kind === 'integer' || kind === 'in/out integer') {
    const n = Number(input.value.trim() || '0');
    if (!Number.isInteger(n)) throw new Error(`${input.title}: not a whole number`);
    return n;
  }
  if (kind === 'json') {
    try {
      return JSON.parse(input.value || 'null');
    } catch (e) {
      throw new Error(`${input.title}: not JSON (${e.message})`);
    }
  }
  return input.value;
}

function renderDataset(name, dataset) {
  const table = element('table');
  table.id = 'rows-' + name;
  const head = table.createTHead().insertRow();
  for (const column of dataset.columns) head.append(element('th', column.name));
  const body = table.createTBody();
  for (const values of dataset.rows) {
    const row = body.insertRow();
    for (const value of values) row.append(element('td', value === null ? '' : value));
  }
  const caption = table.createCaption();
  caption.textContent = `${name}: ${dataset.rows.length} rows`;
  $('rows').append(table);
}

async function callMethod(name, argsCell) {
  $('rows').replaceChildren();
  let parameters;
  try {
    parameters = [...argsCell.querySelectorAll('input')].map(argumentValue);
  } catch (e) {
    $('reply-status').textContent = '';
    $('reply').textContent = e.message;
    return;
  }
  const headers = { 'Content-Type': 'application/json' };
  if (session) headers.Pragma = 'dssession=' + session;
  // A quoted name calls the method as named whatever the HTTP verb.
  const reply = await fetch(REST + encodeURIComponent('"' + name + '"'), {
    method: 'POST',
    headers,
    body: JSON.stringify({ _parameters: parameters }),
  });
  const pragma = reply.headers.get('Pragma') || '';
  const match = /dssession=([^,]+)/.exec(pragma);
  if (match) {
    session = match[1];
    $('session').textContent = session;
  }
  const text = await reply.text();
  $('reply-status').textContent = `${reply.status} ${reply.statusText}`;
  let json = null;
  try {
    json = JSON.parse(text);
    const pretty = JSON.stringify(json, null, 2);
    $('reply').textContent = pretty.length > MAX_REPLY_CHARS
      ? pretty.slice(0, MAX_REPLY_CHARS) + '\n... (cut)' : pretty;
  } catch (e) {
    $('reply').textContent = text.slice(0, MAX_REPLY_CHARS);
  }
  const first = json && Array.isArray(json.result) ? json.result[0] : null;
  if (first && first.fields && first.fields.FDataSets) {
    try {
      const sets = await SyncDataset.readDatasetList(json);
      for (const [setName, dataset] of Object.entries(sets)) renderDataset(setName, dataset);
    } catch (e) {
      $('rows').append(element('p', 'Dataset could not be read: ' + e.message, 'error'));
    }
  }
}

async function logout() {
  await fetch('/status/logout', { method: 'POST' });
  showLogin('');
}

$('login-form').addEventListener('submit', login);
$('logout').addEventListener('click', logout);
$('filter').addEventListener('input', filterMethods);
$('new-session').addEventListener('click', () => {
  session = '';
  $('session').textContent = 'none';
});
start();
