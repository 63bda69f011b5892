'use strict';
// The terminal on screens of every shape: the row being typed on is always
// in view, the one-digit answer is never split at a row's end, and after a
// run the line that says so and its button are seen without scrolling, in
// portrait and in landscape, and across a rotation.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { open, onlyIn, run, settled, within, expectInView } = require('./harness.js');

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
      await expectInView(page, ['#status'], 'the key wait');
      await page.keyboard.type('q');
      await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
      await expectInView(page, [...ended, '#answer'], 'the end');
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
