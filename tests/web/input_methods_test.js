'use strict';
// Chromium only: text that reaches the page without key events, as a
// phone's keyboard, dictation, an emoji picker or an input method gives
// it, made through Chromium's own protocol (no other engine's driver can
// make it). Whatever way the text came, the program reads exactly what the
// screen echoes.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { onlyIn, open, settled, typeKeys, expectScreen, run, insertText, compose } = require('./harness.js');
const { texts, prompt1, prompt2 } = require('./transcripts.js');

const M = 'fraction-multiplication';
const skip = onlyIn('chromium');

// The terminal passes a composition on just after it ends; a key pressed
// at that very moment comes first, which no hand is quick enough for.
async function composed(page, steps, committed) {
  await compose(page, steps, committed);
  await page.waitForFunction((text) => document.getElementById('terminal-rows').textContent.includes(text),
    { timeout: 5000 }, committed);
}

// The hidden input's text: what an autocorrection or an on-screen
// keyboard's erase works on.
const inTheInput = (page, action) => page.evaluate((what) => {
  const input = document.querySelector('.xterm-helper-textarea');
  if (what === 'select the last character') input.setSelectionRange(input.value.length - 1, input.value.length);
  // As a keyboard's erase comes: the event before it, then the erase.
  if (what === 'erase') {
    input.dispatchEvent(new InputEvent('beforeinput', { inputType: 'deleteContentBackward', bubbles: true, cancelable: true }));
    document.execCommand('delete');
  }
}, action);

// An on-screen keyboard's key: no key code of its own.
async function keyWithoutCode(page) {
  const session = await page.createCDPSession();
  try {
    await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', windowsVirtualKeyCode: 229, key: 'Unidentified' });
    await inTheInput(page, 'erase');
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', windowsVirtualKeyCode: 229, key: 'Unidentified' });
  } finally { await session.detach(); }
}

// An on-screen keyboard's Backspace where the hidden input holds nothing
// to erase (the keys before it were typed, and the terminal took them):
// no key code, and an erase the input itself cannot make.
async function eraseWithoutCodeInEmptyInput(page) {
  const session = await page.createCDPSession();
  try {
    await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', windowsVirtualKeyCode: 229, key: 'Unidentified' });
    await page.evaluate(() => {
      const input = document.querySelector('.xterm-helper-textarea');
      if (input.value !== '') throw new Error(`the input holds ${JSON.stringify(input.value)}`);
      input.dispatchEvent(new InputEvent('beforeinput', { inputType: 'deleteContentBackward', bubbles: true, cancelable: true }));
    });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', windowsVirtualKeyCode: 229, key: 'Unidentified' });
  } finally { await session.detach(); }
}

// The whole run when the program read 2/3, then 3/4.
const twoThirdsThenThreeQuarters = (t) => [prompt1, '2/3\n', prompt2, '3/4\n', t.result('2/3/3/4'), t.farewell];

const cases = [
  { name: 'text inserted without key events', enter: async (page) => {
    await insertText(page, '2/3');
    await typeKeys(page, '\n');
  }, screen: twoThirdsThenThreeQuarters },
  { name: 'a word replaced, as an autocorrection does', enter: async (page) => {
    await insertText(page, '2/5');
    await inTheInput(page, 'select the last character');
    await insertText(page, '3');
    await typeKeys(page, '\n');
  }, screen: twoThirdsThenThreeQuarters },
  { name: 'an erase from a key without a code', enter: async (page) => {
    await insertText(page, '2/39');
    await keyWithoutCode(page);
    await typeKeys(page, '\n');
  }, screen: twoThirdsThenThreeQuarters },
  { name: 'an erase from a key without a code, after typed keys', enter: async (page) => {
    await typeKeys(page, '2/39');
    await eraseWithoutCodeInEmptyInput(page);
    await typeKeys(page, '\n');
  }, screen: twoThirdsThenThreeQuarters },
  { name: 'an emoji erased by a key without a code', enter: async (page) => {
    await insertText(page, '2/3\u{1f600}');
    await keyWithoutCode(page);
    await typeKeys(page, '\n');
  }, screen: twoThirdsThenThreeQuarters },
  // The arrow's echo is erased, then the composed character goes after
  // the 2, as the terminal has it; the program reads 2 and é, and é's
  // second byte is no number.
  { name: 'a composition after an arrow and erases', enter: async (page) => {
    await typeKeys(page, '2');
    await page.keyboard.press('ArrowLeft');
    await typeKeys(page, '\x7f\x7f\x7f');
    await composed(page, ['e', 'é'], 'é');
    await typeKeys(page, '\n');
  }, screen: (t) => [prompt1, '2é\n', t.invalid] },
  { name: 'a composition after Home', enter: async (page) => {
    await typeKeys(page, '12');
    await page.keyboard.press('Home');
    await composed(page, ['e', 'é'], 'é');
    await typeKeys(page, '\n');
  }, screen: (t) => [prompt1, '12^[[Hé\n', t.invalid] },
];

for (const c of cases) {
  test(`${c.name} reaches the program as echoed`, { skip, timeout: 30000 }, async (t) => {
    const page = await open(t, '#' + M);
    const shown = texts[M];
    assert.equal(await settled(page), 'reading');
    await c.enter(page);
    const state = await settled(page);
    if (state === 'reading') assert.equal(await run(page, ['3/4\n']), 'waiting-for-key');
    await expectScreen(page, [shown.heading, shown.underline, ...c.screen(shown)]);
  });
}
