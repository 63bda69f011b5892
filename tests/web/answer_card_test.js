'use strict';
// The calculation typeset under the terminal: its numbers cut from the
// program's result line (under node, from written-out transcripts), and in
// the page, the card each program's run leaves, or does not.
const assert = require('node:assert/strict');
const { test } = require('node:test');
const answerCard = import('../../web/answer_card.mjs');
const { texts, prompt1, prompt2, result, cases: table } = require('./transcripts.js');
const { open, run, settled, within, afterTheBurst } = require('./harness.js');

const mul = texts['fraction-multiplication'];
const div = texts['fraction-division'];
const transcript = (t, ...middle) => [t.heading, t.underline, prompt1, prompt2, ...middle].join('');

test('the eight numbers come from the result line as written, whatever form %g gave them', async () => {
  const { resultOf } = await answerCard;
  const cases = [
    [transcript(mul, mul.result('2/3/3/4'), mul.farewell), ['2', '3', '3', '4', '6', '12', '1', '2']],
    [transcript(div, result('-1/2/3/4', '-4/6', '-2/3'), div.farewell), ['-1', '2', '3', '4', '-4', '6', '-2', '3']],
    [transcript(mul, result('-1.11111e+11/1.11111e-11/0.5/-0', '-5.55556e+10/-0', 'nan/-nan'), mul.farewell),
      ['-1.11111e+11', '1.11111e-11', '0.5', '-0', '-5.55556e+10', '-0', 'nan', '-nan']],
    [transcript(div, result('1/0.1/inf/3', 'inf/inf', '-inf/1'), div.farewell),
      ['1', '0.1', 'inf', '3', 'inf', 'inf', '-inf', '1']],
    // The division program's farewell ends its output with no line break.
    [transcript(div, result('1/2/1/4', '4/2', '2/1')), ['1', '2', '1', '4', '4', '2', '2', '1']],
  ];
  for (const [output, numbers] of cases) assert.deepEqual(resultOf(output), numbers, JSON.stringify(output));
});

test('the card reads every transcript of the programs\' table as the native tests expect it', async () => {
  const { resultOf } = await answerCard;
  for (const { program, input, output, numbers } of table) {
    assert.deepEqual(resultOf(output), numbers, `${program} <<< ${JSON.stringify(input)}`);
  }
});

test('no result line, no numbers: the invalid text, or a run cut short', async () => {
  const { resultOf } = await answerCard;
  for (const output of [
    [mul.heading, mul.underline, prompt1, mul.invalid].join(''),
    [div.heading, div.underline, prompt1, prompt2, div.invalid].join(''),
    [mul.heading, mul.underline, prompt1].join(''),
    '',
  ]) assert.equal(resultOf(output), null, JSON.stringify(output));
});

// The card as the page shows it: each formula's operators, and each
// fraction as [numerator, denominator], read from the typeset MathML with
// the minus sign written as a hyphen, and whether every fraction is
// stacked (its numerator drawn above its denominator).
const card = (page) => page.evaluate(() => {
  const section = document.getElementById('answer');
  const text = (node) => node.textContent.replace(/\u2212/g, '-');
  const formulas = [...section.querySelectorAll('math')];
  return {
    hidden: section.hidden,
    mathml: formulas.every((m) => m.namespaceURI === 'http://www.w3.org/1998/Math/MathML'),
    operators: formulas.map((m) => [...m.querySelectorAll(':scope > mrow > mo')].map(text)).flat(),
    fractions: [...section.querySelectorAll('mfrac')].map((f) => [...f.children].map(text)),
    stacked: [...section.querySelectorAll('mfrac')].every((f) => {
      const [over, under] = [...f.children].map((c) => c.getBoundingClientRect());
      return over.height > 0 && over.bottom <= under.top + 1;
    }),
  };
});

const cases = [
  { program: 'fraction-multiplication', keys: ['2/3\n', '3/4\n'], sign: '\u00d7',
    fractions: [['2', '3'], ['3', '4'], ['6', '12'], ['1', '2']] },
  { program: 'fraction-multiplication', keys: ['1/-2\n', '3/4\n'], sign: '\u00d7',
    fractions: [['-1', '2'], ['3', '4'], ['-3', '8'], ['-3', '8']] },
  { program: 'fraction-multiplication', keys: ['-1.11111e+11/1.11111e-11\n', '-1.11111e+11/1.11111e-11\n'],
    sign: '\u00d7', fractions: [['-1.11111e+11', '1.11111e-11'], ['-1.11111e+11', '1.11111e-11'],
      ['1.23457e+22', '1.23457e-22'], ['1.23457e+22', '1.23457e-22']] },
  { program: 'fraction-division', keys: ['-1/2\n', '3/4\n'], sign: '\u00f7',
    fractions: [['-1', '2'], ['3', '4'], ['-4', '6'], ['-2', '3']] },
  { program: 'fraction-division', keys: ['1/2\n', '1\t4\n'], sign: '\u00f7',
    fractions: [['1', '2'], ['1', '4'], ['4', '2'], ['2', '1']] },
];

for (const c of cases) {
  test(`${c.program}, ${JSON.stringify(c.keys.join(''))}: the card shows the program's numbers, stacked`,
    { timeout: 30000 }, async (t) => {
      const page = await open(t, '#' + c.program);
      assert.equal(await settled(page), 'reading');
      assert.equal((await card(page)).hidden, true, 'a card before the result');
      assert.equal(await run(page, c.keys), 'waiting-for-key');
      await page.waitForFunction(() => !document.getElementById('answer').hidden, within);
      assert.deepEqual(await card(page), {
        hidden: false, mathml: true, operators: [c.sign, '=', '='], fractions: c.fractions, stacked: true,
      });
      // The card stays with the ended run, and goes when it runs again.
      await page.keyboard.type('q');
      await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
      assert.equal((await card(page)).hidden, false);
      await afterTheBurst();
      await page.keyboard.press('Enter');
      assert.equal(await settled(page), 'reading');
      assert.deepEqual(await card(page), {
        hidden: true, mathml: true, operators: [], fractions: [], stacked: true,
      });
    });
}

test('no card after the invalid text, after either fraction, or when a run is interrupted', { timeout: 30000 },
  async (t) => {
    const page = await open(t, '#fraction-division');
    for (const keys of [['1/0\n'], ['1/2\n', '3/-0\n'], ['\x04']]) {
      assert.equal(await run(page, keys), 'waiting-for-key');
      await page.keyboard.type('q');
      await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
      assert.equal((await card(page)).hidden, true, `a card after ${JSON.stringify(keys)}`);
      await afterTheBurst();
      await page.keyboard.press('Enter');
    }
    assert.equal(await run(page, ['1/2\n', '\x03']), 'ended');
    assert.equal((await card(page)).hidden, true, 'a card after Ctrl-C');
  });

test('on a phone the card is in large type and as wide as the screen at most', { timeout: 30000 }, async (t) => {
  const page = await open(t, '#fraction-multiplication', { width: 390, height: 844 });
  const long = '-1.11111e+11/1.11111e-11\n';
  assert.equal(await run(page, [long, long]), 'waiting-for-key');
  await page.waitForFunction(() => !document.getElementById('answer').hidden, within);
  const { digits, right, scrollWidth, width } = await page.evaluate(() => ({
    digits: Math.min(...[...document.querySelectorAll('#answer mn')].map((n) => parseFloat(getComputedStyle(n).fontSize))),
    right: document.getElementById('answer').getBoundingClientRect().right,
    scrollWidth: document.documentElement.scrollWidth,
    width: window.innerWidth,
  }));
  assert.ok(digits >= 24, `digits of ${digits} px`);
  assert.ok(right <= width && scrollWidth <= width, `the card reaches ${right} px, the page ${scrollWidth} px of ${width}`);
});

// A copy of the card, or of any part of it, as the browser's Copy makes
// it: the page's own text, seen on the event's clipboard data.
const copiedFrom = (page, selector) => page.evaluate((target) => {
  const range = document.createRange();
  range.selectNodeContents(document.querySelector(target));
  getSelection().removeAllRanges();
  getSelection().addRange(range);
  const data = new DataTransfer();
  const event = new ClipboardEvent('copy', { clipboardData: data, bubbles: true, cancelable: true });
  if (!event.clipboardData) Object.defineProperty(event, 'clipboardData', { value: data });
  document.querySelector(target).dispatchEvent(event);
  return event.clipboardData.getData('text/plain');
}, selector);

test('the card copies as the calculation in plain text, whole or in part', { timeout: 30000 }, async (t) => {
  const page = await open(t, '#fraction-division');
  assert.equal(await run(page, ['-12.5/7\n', '355/113\n']), 'waiting-for-key');
  await page.waitForFunction(() => !document.getElementById('answer').hidden, within);
  const calculation = '-12.5/7 \u00f7 355/113 = -1412.5/2485 = -1412.5/2485';
  for (const part of ['#answer', '#answer .formulas', '#answer mfrac mn']) {
    assert.equal(await copiedFrom(page, part), calculation, `a copy of ${part}`);
  }
});
