'use strict';
// The terminal on screens of every shape: the row being typed on is always
// in view, the one-digit answer is never split at a row's end, and after a
// run the line that says so and its button are seen without scrolling, in
// portrait and in landscape, and across a rotation.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { open, onlyIn, run, settled, within, expectInView, typeKeys, screenRows, trimmed } = require('./harness.js');

const screens = [
  { width: 1280, height: 800 },
  { width: 768, height: 1024 },
  { width: 390, height: 844 },
  { width: 844, height: 390 },
];

const cursor = '.xterm-rows .xterm-cursor';
const ended = ['#status', '#again'];
const terminalRows = (page) => page.evaluate(() => document.querySelectorAll('.xterm-rows > div').length);
const noSidewaysScroll = (page) => page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);

for (const screen of screens) {
  test(`${screen.width}×${screen.height}: the typing row in view, then the end of the run`, { timeout: 30000 },
    async (t) => {
      const page = await open(t, '#fraction-multiplication', screen);
      assert.equal(await settled(page), 'reading');
      await expectInView(page, [cursor], 'the first prompt');
      assert.equal(await run(page, ['2/3\n']), 'reading');
      await expectInView(page, [cursor], 'the second prompt');
      assert.equal(await run(page, ['3/4\n']), 'waiting-for-key');
      await expectInView(page, ['#status', '#answer'], 'the key wait, the answer come');
      await page.keyboard.type('q');
      await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
      await expectInView(page, [...ended, '#answer'], 'the end');
      assert.ok(await noSidewaysScroll(page), 'the page is wider than the screen');
    });
}

// A phone turned to landscape with its keyboard up, where the keyboard
// makes the page itself shorter (360×640 and 390×844 phones).
for (const screen of [{ width: 640, height: 162 }, { width: 844, height: 190 }]) {
  test(`${screen.width}×${screen.height}, a landscape phone's keyboard up: the answer in view whole when it comes`,
    { timeout: 30000 }, async (t) => {
      const page = await open(t, '#fraction-division', screen);
      assert.equal(await run(page, ['-12.5/7\n', '355/113\n']), 'waiting-for-key');
      await expectInView(page, ['#answer'], 'the key wait, the answer come');
    });
}

// A laptop's screen at 300% zoom (427×267 CSS px), and the narrowest
// width a page must still fit (320 CSS px). WebKitGTK's window is never
// that narrow.
for (const screen of [{ width: 427, height: 267 }, { width: 320, height: 256 }]) {
  test(`${screen.width}×${screen.height}, as zoomed in: the answer in view when it comes, then the end and its button`,
    { skip: onlyIn('chromium', 'firefox'), timeout: 30000 }, async (t) => {
      const page = await open(t, '#fraction-multiplication', screen);
      assert.equal(await run(page, ['2/3\n', '3/4\n']), 'waiting-for-key');
      await expectInView(page, ['#answer'], 'the key wait, the answer come');
      await page.keyboard.type('q');
      await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
      await expectInView(page, ended, 'the end');
      assert.ok(await noSidewaysScroll(page), 'the page is wider than the screen');
    });
}

test('on a 390 px phone the one-digit answer stays on one row', { timeout: 30000 }, async (t) => {
  const page = await open(t, '#fraction-division', { width: 390, height: 844 });
  assert.equal(await run(page, ['2/3\n', '3/4\n']), 'waiting-for-key');
  await page.waitForFunction(() => [...document.querySelectorAll('.xterm-rows > div')]
    .some((row) => /^ 2\/3\/3\/4\s+=8\/9\s+=8\/9$/.test(row.textContent.replace(/\u00a0/g, ' ').trimEnd())), within);
});

test('the rows follow a rotation, both ways, while a program reads and after it ended', { timeout: 30000 },
  async (t) => {
    const portrait = { width: 390, height: 844 };
    const landscape = { width: 844, height: 390 };
    const page = await open(t, '#fraction-multiplication', portrait);
    assert.equal(await run(page, ['2/3\n']), 'reading');
    const tall = await terminalRows(page);
    await page.setViewport(landscape);
    await page.waitForFunction((rows) => document.querySelectorAll('.xterm-rows > div').length < rows,
      within, tall);
    await expectInView(page, [cursor], 'turned to landscape');
    await page.setViewport(portrait);
    await expectInView(page, [cursor], 'turned back to portrait');
    await page.waitForFunction((rows) => document.querySelectorAll('.xterm-rows > div').length === rows,
      within, tall);
    assert.equal(await run(page, ['3/4\n']), 'waiting-for-key');
    await page.keyboard.type('q');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
    await page.setViewport(landscape);
    await expectInView(page, ended, 'the end, turned to landscape');
  });

// The terminal's rows as one text, a wrapped line joined again.
async function expectOnScreen(page, text, when) {
  let shown = '';
  for (const until = Date.now() + within.timeout; Date.now() < until;) {
    shown = trimmed(await screenRows(page)).join('');
    if (shown.includes(text)) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.fail(`${when}: no ${JSON.stringify(text)} in ${JSON.stringify(shown)}`);
}

test('a rotation while a line is typed, and at the key wait, leaves the line whole and erases what is shown',
  { timeout: 30000 }, async (t) => {
    const landscape = { width: 844, height: 390 };
    const portrait = { width: 390, height: 844 };
    const page = await open(t, '#fraction-division', landscape);
    assert.equal(await settled(page), 'reading');
    // Longer than a row in portrait in every engine (WebKitGTK's window
    // is no narrower than about 450 px).
    const typed = '0.33333333333333333/0.25';
    await typeKeys(page, typed);
    await expectOnScreen(page, '=' + typed, 'typed in landscape');
    const width = () => document.querySelector('.xterm-screen').getBoundingClientRect().width;
    const wide = await page.evaluate(width);
    await page.setViewport(portrait);
    await page.waitForFunction(`(${width})() < ${wide} / 1.5`, within);
    await expectOnScreen(page, ': =' + typed, 'turned to portrait');
    await typeKeys(page, '\x7f5');
    await expectOnScreen(page, ': =' + typed, 'the last character erased and typed again');
    assert.equal(await run(page, ['\n', '3/4\n']), 'waiting-for-key');
    await expectOnScreen(page, ' 0.333333/0.25/3/4', 'the result');
    await page.setViewport(landscape);
    await page.setViewport(portrait);
    await expectOnScreen(page, '> WWW.EXAMPLE.COM <--------------------<', 'the farewell, turned and turned back');
  });

test('a key typed with the page scrolled away brings the row being typed on back into view', { timeout: 30000 },
  async (t) => {
    const page = await open(t, '#fraction-multiplication', { width: 844, height: 390 });
    assert.equal(await settled(page), 'reading');
    await expectInView(page, [cursor], 'the first prompt');
    for (const [where, key] of [['bottom', '2'], ['top', '/']]) {
      await page.evaluate((w) => window.scrollTo(0, w === 'top' ? 0 : document.documentElement.scrollHeight), where);
      await page.keyboard.type(key);
      await expectInView(page, [cursor], `a key typed with the page scrolled to its ${where}`);
    }
  });

test('text follows the size the reader set in the browser, and the page still fits', { skip: onlyIn('chromium') },
  async (t) => {
    const page = await open(t, '#fraction-multiplication', { width: 1280, height: 800 });
    assert.equal(await settled(page), 'reading');
    const sizes = () => page.evaluate(() => ['h1', '#status', '#terminal-help']
      .map((selector) => parseFloat(getComputedStyle(document.querySelector(selector)).fontSize)));
    const before = await sizes();
    const session = await page.createCDPSession();
    try {
      await session.send('Page.setFontSizes', { fontSizes: { standard: 32 } });
    } finally { await session.detach(); }
    const after = await sizes();
    assert.deepEqual(after, before.map((size) => size * 2), 'sizes at 16 px, then at 32 px');
    assert.ok(await noSidewaysScroll(page), 'the page scrolls sideways');
  });
