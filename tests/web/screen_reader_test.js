'use strict';
// What a screen reader gets of the terminal from the page: what the
// program writes between its waits, added to a log that is announced (the
// heading and the first prompt, the second prompt, the result and the
// farewell), the end of the run in the status line, and the rows to read.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { within, open, run, trimmed, screenRows, afterTheBurst } = require('./harness.js');

const M = 'fraction-multiplication';
const said = (page) => page.evaluate(() =>
  [...document.querySelectorAll('#terminal-said > p')].map((p) => p.textContent));
const whenSaid = (page, count) => page.waitForFunction(
  (n) => document.querySelectorAll('#terminal-said > p').length >= n, within, count);

test('prompts, results and the end of a run are announced, and the rows can be read', { timeout: 30000 }, async (t) => {
  const page = await open(t, '#' + M);
  const roles = await page.evaluate(() => ['terminal-said', 'terminal-rows'].map((id) => {
    const e = document.getElementById(id);
    return [e.getAttribute('role'), Boolean(e.getAttribute('aria-label'))];
  }));
  assert.deepEqual(roles, [['log', true], ['list', true]]);
  await whenSaid(page, 1);
  assert.deepEqual(await said(page), [
    'YOUR WELCOME TO THE MULTIPLICATION OF FRACTION NUMBER.\n' + '*'.repeat(54) + '\nENTER 1st FRACTION NUMBER (p/q): =']);
  assert.equal(await run(page, ['2/3\n', '3/4\n']), 'waiting-for-key');
  await whenSaid(page, 3);
  const [, second, last] = await said(page);
  assert.equal(second, 'ENTER 2nd FRACTION NUMBER (p/q): =');
  assert.match(last, /^2\/3\/3\/4 =6\/12 =1\/2\n< THANK YOU FOR USING. >\n/);
  await page.waitForFunction(() => document.getElementById('terminal-rows').textContent.includes('THANK YOU'), within);
  assert.ok(trimmed(await screenRows(page)).includes(' ENTER 2nd FRACTION NUMBER (p/q): =3/4'));

  await page.keyboard.type('k');
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('has ended'), within);
  assert.equal(await page.evaluate(() => document.getElementById('status').getAttribute('role')), 'status');
  // A new run starts with nothing of the last one left in the log.
  await afterTheBurst();
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.state === 'reading', within);
  assert.equal((await said(page)).length, 1);
});
