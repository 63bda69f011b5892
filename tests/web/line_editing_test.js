'use strict';
// The page's line editing and key wait as a person meets them in a
// browser: the faults a test must catch (the screen that settles after a
// key, a read that takes one line, the whole of a long line, the cursor at
// the wait) and the keys the page takes as the kernel's line discipline
// does. The same editing is compared with the kernel's key for key, with
// no browser, in line_editing_vs_kernel_node_test.js.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { within, open, state, settled, typeKeys, paste, screenRows, trimmed, expectScreen, run } = require('./harness.js');
const { texts, prompt1, prompt2, result } = require('./transcripts.js');

const M = 'fraction-multiplication';
const D = 'fraction-division';
const ended = (page) => page.waitForFunction(() => document.body.dataset.state === 'ended', within);
const status = (page) => page.evaluate(() => document.getElementById('status').textContent);
const cursor = (page) => page.evaluate(() => document.getElementById('terminal-rows').dataset.cursor.split(',').map(Number));
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// What is typed, line by line, each line when the program waits for it,
// and what the screen then shows.
const edited = [
  { name: 'a control character erased takes both its columns', program: M, keys: ['\x01\x7f2/3\n', '3/4\n'],
    screen: (t) => [prompt1, '2/3\n', prompt2, '3/4\n', t.result('2/3/3/4'), t.farewell] },
  { name: 'Ctrl-D in the middle of a line sends it as it is, on the same row', program: M,
    keys: ['2/3\x04', '4\n', '1/1\n'],
    screen: () => [prompt1, '2/34\n', prompt2, '1/1\n', result('2/34/1/1', '2/34', '1/17'), texts[M].farewell] },
  { name: 'Ctrl-W erases the word before the cursor, the blanks before it first', program: M,
    keys: ['1/2 99 \x17\n', '3/4\n'],
    screen: () => [prompt1, '1/2 \n', prompt2, '3/4\n', result('1/2/3/4', '3/8', '3/8'), texts[M].farewell] },
  { name: 'Ctrl-Z shows ^Z and drops the line being typed', program: D, keys: ['1\x1a2/3\n', '3/4\n'],
    screen: (t) => [prompt1, '1^Z2/3\n', prompt2, '3/4\n', t.result('2/3/3/4'), t.farewell] },
  { name: 'Ctrl-V takes the next key as it is: Ctrl-V Ctrl-C puts ^C in the line', program: M,
    keys: ['2\x16\x033\n', '3/4\n'],
    screen: (t) => [prompt1, '2^C3\n', prompt2, '3/4\n', t.result('2/3/3/4'), t.farewell] },
  { name: 'Ctrl-R prints the line again, on a row of its own', program: D, keys: ['2/\x12', '3\n', '3/4\n'],
    screen: (t) => [prompt1, '2/^R\n2/3\n', prompt2, '3/4\n', t.result('2/3/3/4'), t.farewell] },
  { name: 'Ctrl-S and Ctrl-Q never reach the program', program: M, keys: ['2/\x13\x113\n', '3/4\n'],
    screen: (t) => [prompt1, '2/3\n', prompt2, '3/4\n', t.result('2/3/3/4'), t.farewell] },
];

for (const c of edited) {
  test(`${c.program}: ${c.name}`, { timeout: 30000 }, async (t) => {
    const page = await open(t, '#' + c.program);
    const shown = texts[c.program];
    assert.equal(await run(page, c.keys), 'waiting-for-key');
    await expectScreen(page, [shown.heading, shown.underline, ...c.screen(shown)]);
  });
}

test('the key that ends the wait is not echoed: the screen after it stays as it was, and so does the cursor',
  { timeout: 30000 }, async (t) => {
    for (const [program, atTheWait, afterTheKey] of [[D, [72, 18], [0, 19]], [M, [0, 19], [0, 19]]]) {
      const page = await open(t, '#' + program);
      const shown = texts[program];
      assert.equal(await run(page, ['2/3\n', '3/4\n']), 'waiting-for-key');
      const screen = [shown.heading, shown.underline, prompt1, '2/3\n', prompt2, '3/4\n', shown.result('2/3/3/4'),
        shown.farewell];
      await expectScreen(page, screen);
      assert.deepEqual(await cursor(page), atTheWait, `${program}: the cursor during the wait`);
      await page.keyboard.type('k');
      await ended(page);
      await expectScreen(page, program === D ? [...screen, '\n'] : screen, { holdFor: 600 });
      assert.deepEqual(await cursor(page), afterTheKey, `${program}: the cursor after the key`);
    }
  });

test('a read takes one line: a paste of 1/2 and a line break, then Ctrl-D, ends with the invalid text',
  { timeout: 30000 }, async (t) => {
    const page = await open(t, '#' + M);
    const shown = texts[M];
    assert.equal(await settled(page), 'reading');
    await paste(page, '1/2\n\x04');
    await page.waitForFunction(() => document.getElementById('terminal-rows').textContent.includes('NOT A VALID'), within);
    assert.equal(await settled(page), 'waiting-for-key');
    await expectScreen(page, [shown.heading, shown.underline, prompt1, '1/2\n', prompt2, shown.invalid]);
  });

test('a line longer than a read takes all of it: 1,100 blanks, then 2/3, then 3/4', { timeout: 30000 }, async (t) => {
  const page = await open(t, '#' + D);
  assert.equal(await settled(page), 'reading');
  await paste(page, ' '.repeat(1100) + '2/3\n');
  await page.waitForFunction(() => document.getElementById('terminal-rows').textContent.includes('2nd'), within);
  assert.equal(await run(page, ['3/4\n']), 'waiting-for-key');
  await page.waitForFunction(() => document.getElementById('terminal-rows').textContent.includes('THANK YOU'), within);
  assert.match(trimmed(await screenRows(page)).join('\n'), /^ 2\/3\/3\/4 +=8\/9 +=8\/9$/m);
});

test('Ctrl-C and Ctrl-\\ are echoed and end the program, while it reads and at the wait', { timeout: 30000 }, async (t) => {
  for (const [key, echo, how] of [['\x03', '^C', 'was interrupted'], ['\x1c', '^\\', 'was quit']]) {
    const page = await open(t, '#' + M);
    const shown = texts[M];
    assert.equal(await run(page, ['2/' + key]), 'ended');
    assert.match(await status(page), new RegExp(`^${M} ${how}\\.`));
    await expectScreen(page, [shown.heading, shown.underline, prompt1, '2/' + echo]);

    const waiting = await open(t, '#' + D);
    assert.equal(await run(waiting, ['1/0\n', key]), 'ended');
    assert.match(await status(waiting), new RegExp(`^${D} ${how}\\.`));
    await expectScreen(waiting, [texts[D].heading, texts[D].underline, prompt1, '1/0\n', texts[D].invalid, '\n']);
  }
});

test('Ctrl-Z, Ctrl-S and Ctrl-Q do not end the wait; the next key does', { timeout: 30000 }, async (t) => {
  const page = await open(t, '#' + D);
  assert.equal(await run(page, ['1/0\n', '\x1a\x13\x11']), 'waiting-for-key');
  await pause(300);
  assert.equal(await state(page), 'waiting-for-key');
  await page.keyboard.type('k');
  await ended(page);
  assert.match(await status(page), new RegExp(`^${D} has ended\\.`));
});

test('the key that ends the wait never starts a new run: not a second press at once, not a held Enter',
  { timeout: 30000 }, async (t) => {
    const page = await open(t, '#' + M);
    // The key, then Enter at once, as a double press.
    assert.equal(await run(page, ['1/0\n']), 'waiting-for-key');
    await page.keyboard.press('Enter');
    await pause(50);
    await page.keyboard.press('Enter');
    await ended(page);
    await pause(300);
    assert.equal(await state(page), 'ended');
    // A held Enter: its repeats are not fresh presses.
    await page.keyboard.press('Enter');
    assert.equal(await run(page, ['1/0\n']), 'waiting-for-key');
    await page.keyboard.down('Enter');
    await ended(page);
    await pause(300);
    await page.keyboard.down('Enter');
    await page.keyboard.down('Enter');
    await page.keyboard.up('Enter');
    await pause(300);
    assert.equal(await state(page), 'ended');
    // A fresh press, after the burst, runs it again.
    await page.keyboard.press('Enter');
    assert.equal(await settled(page), 'reading');
  });
