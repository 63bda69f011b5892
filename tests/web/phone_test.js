'use strict';
// What only Chromium can show: in its emulation, phones and a tablet with
// touch, their on-screen keyboard up, and the page in forced colours; and
// the answer card as its accessibility tree gives it to a screen reader.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { open, onlyIn, run, settled, within, focused, expectInView } = require('./harness.js');

const skip = onlyIn('chromium');
const cursor = '.xterm-rows .xterm-cursor';

// Each device with the height its keyboard takes, roughly a phone's own.
const devices = [
  { name: 'phone, portrait', width: 390, height: 844, keyboard: 336 },
  { name: 'phone, landscape', width: 844, height: 390, keyboard: 200 },
  { name: 'tablet, portrait', width: 768, height: 1024, keyboard: 320 },
  { name: 'small phone, landscape', width: 640, height: 360, keyboard: 198 },
];
const touch = (d, height = d.height) =>
  ({ width: d.width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });

// The keyboard as most phones bring it up: the page keeps its size and the
// visual viewport, the part of it left on screen, shrinks (or it comes
// down again, with null).
const keyboardOver = (page, height) => page.evaluate((h) => {
  if (h === null) delete window.visualViewport.height;
  else Object.defineProperty(window.visualViewport, 'height', { configurable: true, get: () => window.innerHeight - h });
  window.visualViewport.dispatchEvent(new Event('resize'));
}, height);

for (const device of devices) {
  test(`${device.name}: with the keyboard up the row being typed on stays in view`, { skip, timeout: 30000 },
    async (t) => {
      const page = await open(t, '#fraction-multiplication', touch(device));
      assert.equal(await settled(page), 'reading');
      await page.evaluate(() => document.activeElement.blur());
      await page.tap('#terminal');
      await keyboardOver(page, device.keyboard);
      await expectInView(page, [cursor], 'the first prompt under the keyboard');
      assert.equal(await run(page, ['2/3\n']), 'reading');
      await expectInView(page, [cursor], 'the second prompt under the keyboard');
      assert.equal(await run(page, ['3/4\n']), 'waiting-for-key');
      await expectInView(page, ['#answer'], 'the answer under the keyboard');
      await page.keyboard.type('q');
      await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
      await keyboardOver(page, null);
      await expectInView(page, ['#status', '#again', '#answer'], 'the end, the keyboard down');
      // A tap on the button runs the program again.
      await page.tap('#again');
      assert.equal(await settled(page), 'reading');
    });

  test(`${device.name}: where the keyboard makes the page itself shorter, the same`, { skip, timeout: 30000 },
    async (t) => {
      const page = await open(t, '#fraction-division', touch(device));
      assert.equal(await settled(page), 'reading');
      await page.setViewport(touch(device, device.height - device.keyboard));
      await expectInView(page, [cursor], 'the first prompt under the keyboard');
      assert.equal(await run(page, ['2/3\n', '3/4\n']), 'waiting-for-key');
      await page.setViewport(touch(device));
      await page.keyboard.type('q');
      await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
      await expectInView(page, ['#status', '#again', '#answer'], 'the end, the keyboard down');
    });
}

test('in forced colours every control keeps its focus ring, and the picked program stays marked',
  { skip, timeout: 30000 }, async (t) => {
    const page = await open(t);
    const session = await page.createCDPSession();
    await session.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
    assert.equal(await page.evaluate(() => matchMedia('(forced-colors: active)').matches), true);
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    assert.equal(await run(page, ['\x03']), 'ended');
    const marks = await page.evaluate(() => [...document.querySelectorAll('button.program')]
      .map((b) => getComputedStyle(b).backgroundColor));
    assert.notEqual(marks[0], marks[1], 'the picked program looks like the other');
    for (const [back, name] of [[false, 'again'], [true, 'xterm-helper-textarea'], [true, 'fraction-division'],
      [true, 'fraction-multiplication']]) {
      if (back) await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      if (back) await page.keyboard.up('Shift');
      const now = await focused(page);
      assert.equal(now.name, name);
      assert.ok(now.ring, `no focus ring on ${name} in forced colours`);
    }
  });

test('a screen reader is given the card as a named region of formulas, each fraction with its terms',
  { skip, timeout: 30000 }, async (t) => {
    const page = await open(t, '#fraction-division');
    assert.equal(await run(page, ['-1/2\n', '3/4\n']), 'waiting-for-key');
    const tree = await page.accessibility.snapshot({ root: await page.$('#answer'), interestingOnly: false });
    const text = (node) => (node.role === 'StaticText' ? node.name : (node.children || []).map(text).join(''));
    const all = (node, role) => [...(node.role === role ? [node] : []),
      ...(node.children || []).flatMap((child) => all(child, role))];
    assert.equal(tree.role, 'region');
    assert.equal(tree.name, 'The calculation');
    assert.equal(all(tree, 'MathMLMath').length, 4);
    assert.deepEqual(all(tree, 'MathMLOperator').map(text), ['\u2212', '\u00f7', '=', '\u2212', '=', '\u2212']);
    assert.deepEqual(all(tree, 'MathMLFraction').map((f) => f.children.map(text)),
      [['\u22121', '2'], ['3', '4'], ['\u22124', '6'], ['\u22122', '3']]);
  });

const terminalRowCount = (page) => page.evaluate(() => document.querySelectorAll('.xterm-rows > div').length);
const nextFrames = (page) => page.evaluate(() => new Promise((resolve) =>
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 50)))));

test('a pinch zoom keeps the terminal\'s rows; the keyboard takes them, and the screen reader\'s rows follow',
  { skip, timeout: 30000 }, async (t) => {
    const tablet = devices.find((d) => d.name === 'tablet, portrait');
    const page = await open(t, '#fraction-multiplication', touch(tablet));
    assert.equal(await settled(page), 'reading');
    const rows = await terminalRowCount(page);
    // Zoomed in twice over: the visual viewport shows half the page's
    // height, at twice the scale; the layout viewport is as it was.
    await page.evaluate(() => {
      const view = window.visualViewport;
      const height = window.innerHeight;
      Object.defineProperty(view, 'scale', { configurable: true, get: () => 2 });
      Object.defineProperty(view, 'height', { configurable: true, get: () => height / 2 });
      view.dispatchEvent(new Event('resize'));
    });
    await nextFrames(page);
    assert.equal(await terminalRowCount(page), rows, 'rows after a 2x pinch zoom');
    await page.evaluate(() => {
      delete window.visualViewport.scale;
      delete window.visualViewport.height;
    });
    await keyboardOver(page, tablet.keyboard);
    await page.waitForFunction((before) => document.querySelectorAll('.xterm-rows > div').length < before, within, rows);
    // Nothing is written now: the list follows the terminal's resize alone.
    await page.waitForFunction(() => {
      const shown = [...document.querySelectorAll('.xterm-rows > div')].map((r) => r.textContent.replace(/\u00a0/g, ' ').trimEnd());
      const listed = [...document.querySelectorAll('#terminal-rows > [role=listitem]')].map((r) => r.textContent.trimEnd());
      return shown.length === listed.length && shown.every((text, i) => text === listed[i]);
    }, within);
  });
