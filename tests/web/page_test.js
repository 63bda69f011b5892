'use strict';
// The web page as a person meets it, in any of the three engines: the page
// opened from disk, keys typed into its terminal, and the screen read back
// as a screen reader reads it.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { onlyIn, open, state, settled, typeKeys, run, within, paste, expectScreen, afterTheBurst } = require('./harness.js');
const { texts, prompt1, prompt2, result } = require('./transcripts.js');

// What is typed, line by line, each line when the program waits for it,
// and the screen it leaves: the Linux transcript as a terminal shows it.
const both = ['fraction-multiplication', 'fraction-division'];
const transcripts = [
  { name: 'a result', keys: ['2/3\n', '3/4\n'],
    screen: (t) => [prompt1, '2/3\n', prompt2, '3/4\n', t.result('2/3/3/4'), t.farewell] },
  { name: 'any character separates', keys: ['3:4\n', '1 2\n'],
    screen: (t) => [prompt1, '3:4\n', prompt2, '1 2\n', t.result('3/4/1/2'), t.farewell] },
  { name: 'a fraction over two lines', keys: ['2/3\n', '3\n', '4\n'],
    screen: (t) => [prompt1, '2/3\n', prompt2, '3\n4\n', t.result('2/3/3/4'), t.farewell] },
  { name: 'a line edited before Enter', keys: ['2/5\x7f3\n', '9/9\x153/4\n'],
    screen: (t) => [prompt1, '2/3\n', prompt2, '3/4\n', t.result('2/3/3/4'), t.farewell] },
  { name: 'a zero first denominator', keys: ['1/0\n'],
    screen: (t) => [prompt1, '1/0\n', t.invalid] },
  { name: 'a zero second denominator', keys: ['1/2\n', '3/-0\n'],
    screen: (t) => [prompt1, '1/2\n', prompt2, '3/-0\n', t.invalid] },
  { name: 'the end of input at once', keys: ['\x04'], screen: (t) => [prompt1, t.invalid] },
  { name: 'the end of input after a number', keys: ['7\x04', '\x04'], screen: (t) => [prompt1, '7', t.invalid] },
];

for (const program of both) {
  for (const c of transcripts) {
    test(`${program}: ${c.name}`, { timeout: 30000 }, async (t) => {
      const page = await open(t, '#' + program);
      const shown = texts[program];
      assert.equal(await run(page, c.keys), 'waiting-for-key');
      const screen = [shown.heading, shown.underline, ...c.screen(shown)];
      await expectScreen(page, screen);
      await page.keyboard.type('q');
      await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
      await expectScreen(page, screen);
    });
  }
}

test('keys typed before the farewell do not end the wait, and the key that does is not echoed',
  { timeout: 30000 }, async (t) => {
    const page = await open(t, '#fraction-multiplication');
    const shown = texts['fraction-multiplication'];
    assert.equal(await settled(page), 'reading');
    await paste(page, '2/3\n3/4\nxyz');
    assert.equal(await settled(page), 'waiting-for-key');
    const screen = [shown.heading, shown.underline, prompt1, '2/3\n3/4\nxyz', prompt2,
      shown.result('2/3/3/4'), shown.farewell];
    await expectScreen(page, screen);
    assert.equal(await state(page), 'waiting-for-key');
    await page.keyboard.type('k');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
    await expectScreen(page, screen);
  });

test('the end of a run is shown, Enter or the button runs the program afresh, and Ctrl-C interrupts it',
  { timeout: 30000 }, async (t) => {
    const page = await open(t);
    assert.equal(await state(page), 'choosing');
    await page.click('button[data-program="fraction-division"]');
    const shown = texts['fraction-division'];
    assert.equal(await run(page, ['\x03']), 'ended');
    assert.match(await page.$eval('#status', (e) => e.textContent), /^fraction-division was interrupted\./);
    for (const again of [() => page.keyboard.press('Enter'), () => page.click('#again')]) {
      await afterTheBurst();
      await again();
      assert.equal(await run(page, ['1/0\n', 'x']), 'ended');
      assert.match(await page.$eval('#status', (e) => e.textContent), /^fraction-division has ended\./);
      assert.equal(await page.$eval('#again', (e) => e.hidden), false);
      await expectScreen(page, [shown.heading, shown.underline, prompt1, '1/0\n', shown.invalid, '\n']);
    }
    await afterTheBurst();
    await page.keyboard.press('Enter');
    assert.equal(await run(page, ['1/0\n', '\x03']), 'ended');
    assert.match(await page.$eval('#status', (e) => e.textContent), /^fraction-division was interrupted\./);
    assert.equal(new URL(page.url()).hash, '#fraction-division');
  });

test('the longest result lines do not wrap on a screen 1024 px wide', { timeout: 30000 }, async (t) => {
  const page = await open(t, '#fraction-multiplication');
  await page.setViewport({ width: 1024, height: 768 });
  const shown = texts['fraction-multiplication'];
  const first = '-1.11111e+11/1.11111e-11\n';
  assert.equal(await run(page, [first, first]), 'waiting-for-key');
  await expectScreen(page, [shown.heading, shown.underline, prompt1, first, prompt2, first,
    result('-1.11111e+11/1.11111e-11/-1.11111e+11/1.11111e-11', '1.23457e+22/1.23457e-22',
      '1.23457e+22/1.23457e-22'), shown.farewell]);
});

test('on a phone the page fits the screen and a tap on the terminal brings up the keyboard',
  { timeout: 30000, skip: onlyIn('chromium') }, async (t) => {
    const page = await open(t, '#fraction-division');
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
    assert.equal(await settled(page), 'reading');
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth),
      'the page is wider than the screen');
    await page.evaluate(() => document.activeElement.blur());
    await page.tap('#terminal');
    assert.equal(await page.evaluate(() => document.activeElement.className), 'xterm-helper-textarea');
    await typeKeys(page, '1/0\n');
    assert.equal(await settled(page), 'waiting-for-key');
  });
