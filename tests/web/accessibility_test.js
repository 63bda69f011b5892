'use strict';
// axe-core's checks find nothing on the page in each of its states: the
// chooser, a program reading a fraction, and a run that has ended.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { within, open, state, settled, typeKeys, accessibilityViolations } = require('./harness.js');

const noViolations = async (page, when) =>
  assert.deepEqual(await accessibilityViolations(page), [], `axe-core's violations ${when}`);

test('no accessibility violation before a program is picked, while it reads, and after it ended',
  { timeout: 60000 }, async (t) => {
    const page = await open(t);
    assert.equal(await state(page), 'choosing');
    await noViolations(page, 'before a program is picked');
    await page.click('button[data-program="fraction-multiplication"]');
    assert.equal(await settled(page), 'reading');
    await typeKeys(page, '2/3');
    await noViolations(page, 'while a program reads');
    await typeKeys(page, '\n3/4\n');
    assert.equal(await settled(page), 'waiting-for-key');
    await page.keyboard.type('q');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
    await noViolations(page, 'after the run ended');
  });
