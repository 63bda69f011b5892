'use strict';
// What every browser test of the page shares: one browser for the test
// file, of the engine FRACTION_BROWSER names, started when the first page
// is opened; pages opened from disk, each of which fails its test if it
// raised an error or asked the network for anything; keys typed as a
// keyboard types them; the screen as a screen reader reads it; the focus
// and its ring; whether elements are in the part of the page the screen
// shows; axe-core's checks; and, for Chromium alone, text inserted or
// composed without keys. Tests for every engine drive a page only through
// goto, url, evaluate, waitForFunction, $eval, keyboard, click, focus,
// setViewport and close, which browser.js gives in every engine; those
// for Chromium alone (onlyIn) may use the rest of puppeteer's Page. A page's url() is that of
// the copy Firefox and WebKit load: compare its hash, not all of it.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { after } = require('node:test');
const { pathToFileURL } = require('node:url');
const { launch, engineName } = require('./browser.js');
const { render } = require('./transcripts.js');

const engine = engineName();
const pageFile = process.env.FRACTION_PAGE;
if (!pageFile) throw new Error('FRACTION_PAGE must name the page to test');
const pageUrl = pathToFileURL(pageFile).href;
const within = { timeout: 10000 };
const idle = ['reading', 'waiting-for-key', 'ended'];

let browser = null;
// However the tests end, the browser goes with them.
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
  browser ||= launch(engine);
  return browser;
}

// A test for one engine's means alone (Chromium's device emulation, say)
// is skipped in the others.
const onlyIn = (...names) => (names.includes(engine) ? false : `needs ${names.join(' or ')}`);

// A fresh page, opened from disk at the given address hash.
async function open(t, hash = '', viewport = { width: 1280, height: 900 }) {
  const page = await (await theBrowser()).newPage();
  t.after(async () => {
    const { errors, requests } = await page.faults();
    await page.close();
    assert.deepEqual(errors, [], 'the page raised errors');
    assert.deepEqual(requests, [], 'the page fetched from the network');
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

// Keys as a keyboard sends them, one by one: Tab, Backspace and the
// control keys written as the bytes they send. (A tab typed as text would
// come as inserted text, with no key.)
const controlKeys = { '\x1c': '\\' };
async function typeKeys(page, keys) {
  for (const ch of keys) {
    const code = ch.charCodeAt(0);
    if (ch === '\x7f') await page.keyboard.press('Backspace');
    else if (ch === '\t') await page.keyboard.press('Tab');
    else if (controlKeys[ch] || (code >= 1 && code <= 26 && ch !== '\n' && ch !== '\r')) {
      await page.keyboard.down('Control');
      await page.keyboard.press(controlKeys[ch] || String.fromCharCode(code + 96));
      await page.keyboard.up('Control');
    } else await page.keyboard.type(ch);
  }
}

// All of it at once, as a paste. Firefox's ClipboardEvent keeps an empty
// clipboard of its own whatever it is given, so the data is put on the
// event where the terminal reads it.
async function paste(page, text) {
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    const event = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
    if (event.clipboardData?.getData('text/plain') !== t) Object.defineProperty(event, 'clipboardData', { value: data });
    document.querySelector('.xterm-helper-textarea').dispatchEvent(event);
  }, text);
}

// The terminal's rows as the page gives them to a screen reader.
const screenRows = (page) => page.evaluate(() =>
  [...document.querySelectorAll('#terminal-rows > [role=listitem]')].map((row) => row.textContent));

function trimmed(rows) {
  const out = rows.map((row) => row.replace(/\u00a0/g, ' ').trimEnd());
  while (out.length && out[out.length - 1] === '') out.pop();
  return out;
}

// The rows a screen reader reads catch up with the terminal on their own
// time, and the expected screen must hold for a while, not merely show up
// once, before it counts: a check after a key reads the screen that key
// leaves.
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

// Keys that come within 200 ms of the key that ended the key wait are of
// its burst and start nothing; Enter runs the program again after that.
const afterTheBurst = () => new Promise((resolve) => setTimeout(resolve, 300));

async function run(page, lines) {
  assert.equal(await settled(page), 'reading');
  for (const line of lines) {
    await typeKeys(page, line);
    await settled(page);
  }
  return state(page);
}

// The control that has the focus, and the colour of the ring drawn for it
// (null if none is): on the control itself, or round the terminal for the
// terminal's input.
const focused = (page) => page.evaluate(() => {
  const element = document.activeElement;
  const ringed = element.classList.contains('xterm-helper-textarea') ? document.getElementById('terminal') : element;
  const style = getComputedStyle(ringed);
  return {
    name: element.dataset.program || element.id || element.className || element.tagName,
    ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 ? style.outlineColor : null,
  };
});

// Whether every element the selectors name is drawn, whole, in the part
// of the page the screen shows now (the visual viewport); or, to say why
// not, where each one is.
function allInView(selectors, explain) {
  const view = window.visualViewport;
  const places = selectors.map((selector) => {
    const element = document.querySelector(selector);
    const box = element && element.getBoundingClientRect();
    return { selector, box: box && [box.left, box.top, box.right, box.bottom].map(Math.round) };
  });
  const inView = places.every(({ box }) => box && box[3] > box[1] &&
    box[0] >= -0.5 && box[2] <= view.width + 0.5 &&
    box[1] >= view.offsetTop - 0.5 && box[3] <= view.offsetTop + view.height + 0.5);
  return explain ? { places, view: [view.width, view.height, view.offsetTop] } : inView;
}

async function expectInView(page, selectors, when) {
  try {
    await page.waitForFunction(allInView, within, selectors, false);
  } catch {
    assert.fail(`${when}: not all in view: ${JSON.stringify(await page.evaluate(allInView, selectors, true))}`);
  }
}

// axe-core's checks on the page as it stands, with what each violation
// found, for an assertion message that says where to look.
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
// axe-core goes into the page as source the driver runs itself, not
// through eval, which the page's content policy forbids.
async function accessibilityViolations(page) {
  if (!(await page.evaluate(() => Boolean(window.axe)))) await page.evaluate(`(function () {\n${axeSource}\n})()`);
  return page.evaluate(async () => {
    const { violations } = await window.axe.run(document, { resultTypes: ['violations'] });
    return violations.map((v) => ({
      rule: v.id, impact: v.impact, help: v.help,
      nodes: v.nodes.map((n) => `${n.target.join(' ')}: ${n.failureSummary}`),
    }));
  });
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
  theBrowser, focused, expectInView, accessibilityViolations, insertText, compose, afterTheBurst,
};
