'use strict';
// What the browser tests of the page share: one browser for the test file,
// started when the first page is opened; pages opened from disk, each of
// which fails its test if it asked the network for anything; keys typed as
// a keyboard types them; and the screen as a screen reader reads it.
const assert = require('node:assert/strict');
const { after } = require('node:test');
const { pathToFileURL } = require('node:url');
const { launch } = require('../../web/browser.js');
const { render } = require('./transcripts.js');

const engine = 'chromium';
const pageFile = process.env.FRACTION_PAGE;
if (!pageFile) throw new Error('FRACTION_PAGE must name the page to test');
const pageUrl = pathToFileURL(pageFile).href;
const within = { timeout: 10000 };
const idle = ['reading', 'waiting-for-key', 'ended'];

let browser = null;
const deadline = setTimeout(() => {
  console.error('page tests: still running after 270 s');
  Promise.resolve(browser?.then((b) => b.close())).finally(() => process.exit(1));
}, 270000);
deadline.unref();
after(async () => {
  clearTimeout(deadline);
  if (browser) await (await browser).close();
});

function theBrowser() {
  browser ||= launch();
  return browser;
}

const onlyIn = (...names) => (names.includes(engine) ? false : `needs ${names.join(' or ')}`);

async function open(t, hash = '', viewport = { width: 1280, height: 900 }) {
  const page = await (await theBrowser()).newPage();
  const fetched = [];
  page.on('request', (r) => { if (!/^(file|data):/.test(r.url())) fetched.push(r.url()); });
  t.after(async () => {
    await page.close();
    assert.deepEqual(fetched, [], 'the page fetched from the network');
  });
  await page.setViewport(viewport);
  await page.goto(pageUrl + hash);
  return page;
}

const state = (page) => page.evaluate(() => document.body.dataset.state);

async function settled(page) {
  await page.waitForFunction((states) => states.includes(document.body.dataset.state), within, idle);
  return state(page);
}

// Keys as a keyboard sends them, one by one: Backspace and the control
// keys written as the bytes they send.
const controlNames = { '\x1c': '\\' };
async function typeKeys(page, keys) {
  for (const ch of keys) {
    const code = ch.charCodeAt(0);
    if (ch === '\x7f') await page.keyboard.press('Backspace');
    else if (controlNames[ch] || (code >= 1 && code <= 26 && ch !== '\n' && ch !== '\t' && ch !== '\r')) {
      await page.keyboard.down('Control');
      await page.keyboard.press(controlNames[ch] || String.fromCharCode(code + 96));
      await page.keyboard.up('Control');
    } else await page.keyboard.type(ch);
  }
}

// All of it at once, as a paste.
async function paste(page, text) {
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.querySelector('.xterm-helper-textarea')
      .dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

const screenRows = (page) => page.evaluate(() =>
  [...document.querySelectorAll('#terminal-rows > [role=listitem]')].map((row) => row.textContent));

function trimmed(rows) {
  const out = rows.map((row) => row.replace(/\u00a0/g, ' ').trimEnd());
  while (out.length && out[out.length - 1] === '') out.pop();
  return out;
}

// The expected screen must hold for a while, not merely show up once,
// before it counts: a check after a key reads the settled screen.
async function expectScreen(page, stream, { holdFor = 300 } = {}) {
  const expected = JSON.stringify(render(stream));
  let shown = [];
  let since = null;
  for (const until = Date.now() + 8000; Date.now() < until;) {
    shown = trimmed(await screenRows(page));
    if (JSON.stringify(shown) === expected) {
      since ??= Date.now();
      if (Date.now() - since >= holdFor) return;
    } else since = null;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.deepEqual(shown, JSON.parse(expected));
}

async function run(page, lines) {
  assert.equal(await settled(page), 'reading');
  for (const line of lines) {
    await typeKeys(page, line);
    await settled(page);
  }
  return state(page);
}

// Text as a phone's keyboard, dictation or an emoji picker gives it: no
// key events, only the text inserted where the input's caret is.
async function insertText(page, text) {
  const session = await page.createCDPSession();
  try { await session.send('Input.insertText', { text }); } finally { await session.detach(); }
}

// A composition by an input method: each step of what is being composed,
// shown but not yet given, then the text it commits.
async function compose(page, steps, committed) {
  const session = await page.createCDPSession();
  try {
    for (const text of steps) {
      await session.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
    }
    await session.send('Input.insertText', { text: committed });
  } finally { await session.detach(); }
}

module.exports = {
  engine, onlyIn, within, open, state, settled, typeKeys, paste, screenRows, trimmed, expectScreen, run,
  pageUrl, theBrowser, insertText, compose,
};
