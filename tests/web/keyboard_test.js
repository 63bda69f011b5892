'use strict';
// The page with the keyboard alone: every control reached with Tab and
// Shift+Tab, a focus ring on each that the pressed program's button does
// not have, a way out of the terminal that is stated beside it, and a
// status line that says what the program waits for.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { open, run, settled, state, typeKeys, within, focused, afterTheBurst } = require('./harness.js');

async function shiftTab(page) {
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
}

async function expectFocus(page, name) {
  const now = await focused(page);
  assert.equal(now.name, name);
  assert.ok(now.ring, `no focus ring on ${name}`);
  return now.ring;
}

const terminal = 'xterm-helper-textarea';
const card = (page) => page.evaluate(() => document.getElementById('answer').hidden ? null
  : [...document.querySelectorAll('#answer mfrac')].map((f) => f.textContent).join(' '));

test('every control is reached from the keyboard, and Shift+Tab leaves the terminal without typing',
  { timeout: 30000 }, async (t) => {
    const page = await open(t);
    for (const name of ['fraction-multiplication', 'fraction-division', terminal]) {
      await page.keyboard.press('Tab');
      await expectFocus(page, name);
    }
    await shiftTab(page);
    await expectFocus(page, 'fraction-division');
    await page.keyboard.press('Enter');
    assert.equal(await settled(page), 'reading');
    await expectFocus(page, terminal);
    // Inside a program Tab is a character: here the separator of 1 and 2.
    assert.equal(await run(page, ['1\t2\n']), 'reading');
    await expectFocus(page, terminal);

    // The program picked is marked by its button, never by a ring.
    await shiftTab(page);
    const ring = await expectFocus(page, 'fraction-division');
    assert.equal(await state(page), 'reading');
    await page.evaluate(() => document.activeElement.blur());
    assert.equal(await page.evaluate(() => {
      const style = getComputedStyle(document.querySelector('[aria-pressed="true"]'));
      return style.outlineStyle === 'none' || style.outlineColor !== ring;
    }), true, 'the pressed button looks focused');
    await page.focus('button[data-program="fraction-division"]');
    await page.keyboard.press('Tab');
    await expectFocus(page, terminal);
    // Nothing went into the line on the way out and back.
    assert.equal(await run(page, ['3/4\n']), 'waiting-for-key');
    assert.equal(await card(page), '12 34 46 23');

    // Leaving does not end the key wait; the next key in the terminal does.
    await shiftTab(page);
    assert.equal(await state(page), 'waiting-for-key');
    await page.keyboard.press('Tab');
    await expectFocus(page, terminal);
    await page.keyboard.type('q');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
    await page.keyboard.press('Tab');
    await expectFocus(page, 'again');
    await page.keyboard.press('Enter');
    assert.equal(await settled(page), 'reading');
    await expectFocus(page, terminal);
  });

test('the way out of the terminal is written beside it and given to its input as a description',
  { timeout: 30000 }, async (t) => {
    const page = await open(t, '#fraction-multiplication');
    assert.equal(await settled(page), 'reading');
    const help = await page.evaluate(() => {
      const input = document.querySelector('.xterm-helper-textarea');
      const help = document.getElementById(input.getAttribute('aria-describedby'));
      const box = help.getBoundingClientRect();
      return {
        text: help.textContent,
        gap: document.getElementById('terminal').getBoundingClientRect().top - box.bottom,
        shown: box.height > 0 && getComputedStyle(help).visibility === 'visible',
      };
    });
    assert.match(help.text, /Shift\+Tab to leave the terminal/);
    assert.ok(help.shown && help.gap >= 0 && help.gap < 40, JSON.stringify(help));
  });

test('the status line follows the program: reading a fraction, waiting for a key, ended', { timeout: 30000 },
  async (t) => {
    const page = await open(t, '#fraction-division');
    const status = () => page.evaluate(() => document.querySelector('[role=status]').textContent);
    const stages = [
      [[], 'reading', /^fraction-division is reading a fraction: type it .*Enter/],
      [['2/3\n'], 'reading', /reading a fraction/],
      [['3/4\n'], 'waiting-for-key', /^fraction-division is waiting for a key: press any key .* to finish/],
      [['q'], 'ended', /^fraction-division has ended\. Press Enter or the button to run it again\.$/],
      [['\r'], 'reading', /reading a fraction/],
      [['\x03'], 'ended', /^fraction-division was interrupted\./],
    ];
    for (const [keys, expected, says] of stages) {
      if (keys.includes('\r')) await afterTheBurst();
      await typeKeys(page, keys);
      await page.waitForFunction((s) => document.body.dataset.state === s, within, expected);
      assert.match(await status(), says, `after ${JSON.stringify(keys)}`);
    }
  });

// A word of the terminal selected with the mouse (a double click on it),
// and what the next copy put on the clipboard. The program's state can
// change before the terminal has drawn what the program wrote, so the
// word is waited for on screen first.
async function selectWord(page, text) {
  await page.waitForFunction((word) => [...document.querySelectorAll('.xterm-rows > div')]
    .some((r) => r.textContent.replace(/\u00a0/g, ' ').includes(word)), within, text);
  const { x, y } = await page.evaluate((word) => {
    window.copied = null;
    window.addEventListener('copy', (event) => { window.copied = event.clipboardData.getData('text/plain'); });
    const row = [...document.querySelectorAll('.xterm-rows > div')]
      .find((r) => r.textContent.replace(/\u00a0/g, ' ').includes(word));
    // The word's first character, wherever the renderer's spans put it.
    let start = row.textContent.replace(/\u00a0/g, ' ').indexOf(word);
    const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (start < node.length) {
        const range = document.createRange();
        range.setStart(node, start);
        range.setEnd(node, start + 1);
        const box = range.getBoundingClientRect();
        return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
      }
      start -= node.length;
    }
    return null;
  }, text);
  await page.mouse.click(x, y, { count: 2 });
}

test('Ctrl+C copies what is selected in the terminal and sends nothing; with nothing selected it interrupts',
  { timeout: 30000 }, async (t) => {
    const page = await open(t, '#fraction-multiplication');
    assert.equal(await run(page, ['2/3\n', '3/4\n']), 'waiting-for-key');
    await selectWord(page, '2/3/3/4');
    await typeKeys(page, '\x03');
    await page.waitForFunction(() => window.copied !== null, within);
    assert.equal(await page.evaluate(() => window.copied), '2/3/3/4');
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await state(page), 'waiting-for-key', 'the copy reached the program');
    // A click clears the selection; Ctrl-C is then the program's again.
    await page.click('#terminal');
    await typeKeys(page, '\x03');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
    assert.match(await page.$eval('#status', (s) => s.textContent), /was interrupted/);
  });
