'use strict';
// The programs wait in the page unrun: only the one picked has its code
// run, and no element of the page bears a program's name as its id, so an
// address naming a program never moves the focus off the terminal.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { within, open, settled, typeKeys, afterTheBurst } = require('./harness.js');

const factories = (page) => page.evaluate(() => ({
  'fraction-multiplication': typeof window.fraction_multiplication,
  'fraction-division': typeof window.fraction_division,
}));

test('only the program picked is run, and each run of it anew', { timeout: 60000 }, async (t) => {
  const page = await open(t);
  assert.deepEqual(await factories(page), { 'fraction-multiplication': 'undefined', 'fraction-division': 'undefined' });
  assert.deepEqual(await page.evaluate(() => ['fraction-multiplication', 'fraction-division']
    .filter((name) => document.getElementById(name))), []);
  await page.click('button[data-program="fraction-division"]');
  assert.equal(await settled(page), 'reading');
  assert.deepEqual(await factories(page), { 'fraction-multiplication': 'undefined', 'fraction-division': 'function' });
  for (let i = 0; i < 2; i++) {
    await typeKeys(page, '1/0\n');
    assert.equal(await settled(page), 'waiting-for-key');
    await page.keyboard.type('q');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
    await afterTheBurst();
    await page.keyboard.press('Enter');
    assert.equal(await settled(page), 'reading');
  }
});

test('a program named in the address reads what is typed at once', { timeout: 60000 }, async (t) => {
  const page = await open(t, '#fraction-multiplication');
  assert.equal(await settled(page), 'reading');
  assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('xterm-helper-textarea')), true);
  await typeKeys(page, '2/3\n3/4\n');
  assert.equal(await settled(page), 'waiting-for-key');
});
