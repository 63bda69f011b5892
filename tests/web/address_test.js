'use strict';
// The page follows its address: a program's name in the hash runs that
// program; anything else, a malformed escape included, names none, and
// then no program runs and the chooser is shown.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { open, run, settled, within } = require('./harness.js');

// What the page shows when no program is picked.
const chooser = (page) => page.evaluate(() => ({
  state: document.body.dataset.state,
  pressed: [...document.querySelectorAll('[aria-pressed="true"]')].length,
  title: document.title,
  status: document.getElementById('status').textContent,
  hidden: ['again', 'answer'].every((id) => document.getElementById(id).hidden),
  screen: [...document.querySelectorAll('.xterm-rows > div')].map((row) => row.textContent.trim()).join(''),
}));
const nothingPicked = {
  state: 'choosing', pressed: 0, title: 'Fraction calculators',
  status: 'Pick a program above. It runs here, in this page, with nothing to install.', hidden: true, screen: '',
};

const setHash = (page, hash) => page.evaluate((h) => new Promise((resolve) => {
  window.addEventListener('hashchange', () => setTimeout(resolve, 50), { once: true });
  location.hash = h;
}), hash);

const noProgram = ['#%', '#%E0%A4%A', '#nonsense', '#fraction-multiplication%', '#fraction-division%2', '#%00'];

test('an address that names no program opens the chooser, and a change to one ends the run',
  { timeout: 30000 }, async (t) => {
    for (const hash of noProgram) {
      const page = await open(t, hash);
      assert.deepEqual(await chooser(page), nothingPicked, `opened at ${hash}`);
      await page.click('button[data-program="fraction-division"]');
      assert.equal(await settled(page), 'reading');
      await setHash(page, hash);
      assert.deepEqual(await chooser(page), nothingPicked, `changed to ${hash}`);
    }
  });

test('a program named with escapes runs', { timeout: 30000 }, async (t) => {
  const page = await open(t, '#fraction%2Ddivision');
  assert.equal(await settled(page), 'reading');
  assert.equal(await page.evaluate(() => document.querySelector('[aria-pressed="true"]').dataset.program),
    'fraction-division');
});

test('back to the page with no hash ends the run and shows the chooser; forward runs the program afresh',
  { timeout: 30000 }, async (t) => {
    const page = await open(t);
    await page.click('button[data-program="fraction-multiplication"]');
    assert.equal(await run(page, ['2/3\n']), 'reading');
    await page.evaluate(() => history.back());
    await page.waitForFunction(() => document.body.dataset.state === 'choosing', within);
    assert.deepEqual(await chooser(page), nothingPicked);
    // The program that was left reads nothing more, and Enter in the
    // terminal starts none.
    await page.focus('.xterm-helper-textarea');
    await page.keyboard.type('3/4');
    await page.keyboard.press('Enter');
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.deepEqual(await chooser(page), nothingPicked);

    await page.evaluate(() => history.forward());
    assert.equal(await settled(page), 'reading');
    assert.equal(await page.evaluate(() => location.hash), '#fraction-multiplication');
    assert.equal(await run(page, ['2/3\n', '3/4\n']), 'waiting-for-key');
    // A run that ended is left for the chooser as well.
    await page.keyboard.type('q');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
    await page.evaluate(() => history.back());
    await page.waitForFunction(() => document.body.dataset.state === 'choosing', within);
    assert.deepEqual(await chooser(page), nothingPicked);
  });
