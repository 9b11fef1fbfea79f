'use strict';
// The status page in a real browser: headless Chromium, driven over the DevTools protocol on a
// pipe, loads /status from a running demo server, logs in with the login the demo printed,
// calls EchoString and a customer list from the explorer and reads a decoded dataset. Runs
// when SYNC_SERVER_BINARY names the built server; it then needs `chromium` on the PATH
// (CHROMIUM names another browser binary).
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');

const BINARY = process.env.SYNC_SERVER_BINARY;
const CHROMIUM = process.env.CHROMIUM || 'chromium';

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Starts the demo server and resolves with its status page login once it listens.
function startDemo(dir, port) {
  const server = spawn(BINARY, ['demo', '--dir', dir, '--port', String(port)],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  const ready = new Promise((resolve, reject) => {
    let out = '';
    let login = null;
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /status page (\S+), user (\S+), password (\S+)/.exec(out);
      if (m) login = { url: m[1], user: m[2], password: m[3] };
      if (login && out.includes('listening on')) resolve(login);
    });
    server.on('exit', (code) => reject(new Error(`demo server ended (${code}): ${out}`)));
  });
  return { server, ready };
}

// One browser, one page, commands over --remote-debugging-pipe (NUL-ended JSON messages).
class Browser {
  constructor(profile) {
    this.process = spawn(CHROMIUM, [
      '--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
      '--remote-debugging-pipe', `--user-data-dir=${profile}`, 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
    this.next = 1;
    this.pending = new Map();
    this.errors = [];
    let buffer = '';
    this.process.stdio[4].on('data', (chunk) => {
      buffer += chunk.toString('utf8');
      for (let end; (end = buffer.indexOf('\0')) >= 0;) {
        const message = JSON.parse(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
        if (message.id && this.pending.has(message.id)) {
          const { resolve, reject } = this.pending.get(message.id);
          this.pending.delete(message.id);
          if (message.error) reject(new Error(JSON.stringify(message.error)));
          else resolve(message.result);
        } else if (message.method === 'Runtime.exceptionThrown') {
          this.errors.push(message.params.exceptionDetails);
        }
      }
    });
  }

  send(method, params = {}, sessionId = this.sessionId) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.process.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  async open(url) {
    const { targetInfos } = await this.send('Target.getTargets', {}, null);
    const page = targetInfos.find((t) => t.type === 'page');
    ({ sessionId: this.sessionId } =
      await this.send('Target.attachToTarget', { targetId: page.targetId, flatten: true }, null));
    await this.send('Runtime.enable');
    await this.send('Page.navigate', { url });
  }

  // The value of `expression` (awaited) in the page.
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression, awaitPromise: true, returnByValue: true,
    });
    if (exceptionDetails) throw new Error(`${expression}: ${JSON.stringify(exceptionDetails)}`);
    return result.value;
  }

  // Waits until `expression` is truthy in the page and answers its value.
  async waitFor(expression, what) {
    for (let i = 0; i < 300; ++i) {
      const value = await this.evaluate(`(() => { try { return ${expression}; } catch (e) {
        return null; } })()`);
      if (value) return value;
      await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error(`timed out waiting for ${what}`);
  }

  close() {
    this.process.kill();
  }
}

// Types the arguments into a method's row of the explorer and clicks its Call button.
function callFromPage(method, args) {
  return `(() => {
    const row = document.querySelector('tr[data-method="${method}"]');
    const inputs = row.querySelectorAll('input');
    ${JSON.stringify(args)}.forEach((v, i) => { inputs[i].value = v; });
    document.getElementById('reply').textContent = '';
    row.querySelector('button.call').click();
    return true;
  })()`;
}

test('the status page logs in, calls methods and decodes a dataset', { skip: !BINARY,
  timeout: 180000 }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sync_status_'));
  const port = await freePort();
  const { server, ready } = startDemo(dir, port);
  const browser = new Browser(path.join(dir, 'profile'));
  try {
    const login = await ready;
    assert.equal(login.url, `http://127.0.0.1:${port}/status`);
    await browser.open(login.url);
    await browser.waitFor("!document.getElementById('login-form').hidden", 'the login form');

    // A wrong password is refused; the right one opens the page.
    await browser.evaluate(`(() => {
      document.getElementById('user').value = ${JSON.stringify(login.user)};
      document.getElementById('password').value = 'wrong';
      document.getElementById('login').click(); return true; })()`);
    assert.equal(await browser.waitFor("document.getElementById('login-error').textContent",
                                       'the refusal'), 'Wrong user or password');
    await browser.evaluate(`(() => {
      document.getElementById('password').value = ${JSON.stringify(login.password)};
      document.getElementById('login').click(); return true; })()`);
    await browser.waitFor("!document.getElementById('main').hidden", 'the logged-in page');
    const facts = await browser.waitFor("document.getElementById('facts').textContent",
                                        'the facts');
    assert.match(facts, /embedded ERP \(SQLite\).*connected/);
    const methods = await browser.evaluate(
      "document.querySelectorAll('#methods tbody tr').length");
    assert.ok(methods > 50, `${methods} methods listed`);

    await browser.evaluate(callFromPage('EchoString', ['Olá, São Paulo']));
    const echo = await browser.waitFor("document.getElementById('reply').textContent",
                                       'the EchoString reply');
    assert.deepEqual(JSON.parse(echo), { result: ['Olá, São Paulo'] });
    const session = await browser.evaluate("document.getElementById('session').textContent");
    assert.match(session, /^[0-9A-F]{32}$/);

    await browser.evaluate(callFromPage('GetJSONListaCliente', ['', '2', 'I', '1', '2']));
    const list = JSON.parse(await browser.waitFor(
      "document.getElementById('reply').textContent", 'the customer list'));
    assert.ok(JSON.stringify(list).includes('FCd_Cliente'), JSON.stringify(list).slice(0, 300));

    await browser.evaluate(callFromPage('RetornaSelect',
      ['PESQUISA_CAMPO_DINAMICO_VENDA', 'NULL', '', 'SELECT 1 X FROM DUAL', '', '']));
    const rows = await browser.waitFor(`(() => {
      const table = document.getElementById('rows-QSQL');
      if (!table) return null;
      return { columns: [...table.tHead.rows[0].cells].map((c) => c.textContent),
               rows: [...table.tBodies[0].rows].map((r) => [...r.cells].map((c) => c.textContent)) };
    })()`, 'the decoded dataset');
    assert.deepEqual(rows, { columns: ['X'], rows: [['1']] });
    assert.deepEqual(browser.errors, []);
  } finally {
    browser.close();
    server.kill('SIGTERM');
    await new Promise((r) => server.once('exit', r));
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
