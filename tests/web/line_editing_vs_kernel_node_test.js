'use strict';
// The page's line editing against the kernel's, key for key, with no
// browser: the same keys go to the native program on a pseudo-terminal in
// its default cooked mode (kernel_terminal.py) and to the WebAssembly build
// of the same program under node, in the page's own run (web/run.mjs,
// with its line editor). Both screens are rendered by the page's own terminal (xterm.js,
// headless), so that two renderers' ways with wide characters are not
// taken for faults; the screens, the cursor, every read of standard input
// and how the program ended must be the same.
//
// Where the page does better than the kernel on purpose, the random keys
// leave those keys out, and the cases check the page alone where it can
// be shown (see `pageOnly`): Ctrl-H (the kernel echoes it as ^H; the page erases), lines of
// 4,096 bytes and more (the kernel drops the rest; the page keeps it), a
// line that wraps (the kernel backs over a row's start and tabs by its own
// count of columns; the page by the terminal's cursor), a wide character
// erased (the kernel backs over one column of it), and Ctrl-S without
// Ctrl-Q (the kernel holds all output; the page never stops it).
const assert = require('node:assert/strict');
const { test } = require('node:test');
const { spawn } = require('node:child_process');
const path = require('node:path');
const { Terminal } = require('@xterm/headless');
const runModule = import('../../web/run.mjs');

const nativeDir = process.env.FRACTION_PROGRAM_DIR && path.resolve(process.env.FRACTION_PROGRAM_DIR);
const webDir = process.env.FRACTION_WEB_PROGRAMS && path.resolve(process.env.FRACTION_WEB_PROGRAMS);
if (!nativeDir || !webDir) throw new Error('FRACTION_PROGRAM_DIR and FRACTION_WEB_PROGRAMS must name both builds');
const seed = Number(process.env.FRACTION_SEED || 20261224);
const randomRuns = Number(process.env.FRACTION_RANDOM_RUNS || 300);
const columns = 80;
const rows = 24;

// The keys, in bursts: each burst is typed at once, and the program does
// all it will with it before the next.
function kernelRun(program, bursts) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.env.FRACTION_PYTHON || 'python3', [path.join(__dirname, 'kernel_terminal.py')],
      { stdio: ['pipe', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (d) => { out += d; });
    child.on('error', reject);
    child.on('close', (code) => {
      if (code !== 0) return reject(new Error(`kernel_terminal.py ended with ${code}`));
      const r = JSON.parse(out);
      resolve({
        output: Buffer.from(r.output, 'base64').toString('utf8'),
        reads: r.reads.map((b) => Buffer.from(b, 'base64').toString('latin1')),
        room: r.room,
        ended: r.ended,
      });
    });
    child.stdin.end(JSON.stringify({
      argv: [path.join(nativeDir, program)], strace: process.env.FRACTION_STRACE || 'strace', columns, rows,
      bursts: bursts.map(textOf),
    }));
  });
}

function newTerminal(options = {}) {
  return new Terminal({ cols: columns, rows, scrollback: 1000, allowProposedApi: true, ...options });
}

const written = (term, text) => new Promise((resolve) => term.write(text, resolve));

async function screenOf(term) {
  await written(term, '');
  const buffer = term.buffer.active;
  const lines = [];
  for (let i = 0; i < buffer.length; i++) lines.push(buffer.getLine(i).translateToString(true));
  while (lines.length && lines[lines.length - 1] === '') lines.pop();
  return { lines, cursor: [buffer.cursorX, buffer.baseY + buffer.cursorY] };
}

async function kernelSide(program, bursts) {
  const run = await kernelRun(program, bursts);
  const term = newTerminal();
  await written(term, run.output);
  return { screen: await screenOf(term), reads: run.reads, ended: run.ended, room: run.room };
}

// The page's side: the page's own run, in a terminal as the page opens
// it, around the program's WebAssembly build.
const factories = {};
const settle = () => new Promise((resolve) => setImmediate(resolve));
const endings = { interrupt: 'signal SIGINT', quit: 'signal SIGQUIT' };

async function pageSide(program, bursts, room) {
  const { Run } = await runModule;
  factories[program] ||= require(path.join(webDir, program + '.js'));
  const term = newTerminal({ convertEol: true });
  const reads = [];
  // The kernel's reader asks for no more than its buffer holds; so does
  // this one, so that a long line is split where the kernel's is.
  let started;
  const running = new Promise((resolve) => { started = resolve; });
  const run = new Run(program, term, { read: (bytes) => reads.push(Buffer.from(bytes).toString('latin1')), started },
    { readLimit: room || Infinity });
  run.start(factories[program]);
  // The module is compiled off the main thread, for as long as that takes
  // on a busy machine: no key is typed before the program runs.
  await Promise.race([running, run.done]);
  const waiting = new Set(['reading', 'waiting-for-key', 'ended']);
  const idle = async () => {
    for (let i = 0; i < 1000 && !waiting.has(run.state); i++) await settle();
  };
  await idle();
  for (const burst of bursts) {
    // A paste comes as one piece of data, as the terminal gives it.
    for (const key of typeof burst === 'string' ? burst : [burst.paste]) {
      if (!run.live) break;
      await written(term, '');
      const endsTheWait = run.state === 'waiting-for-key';
      run.keys(key);
      if (endsTheWait && run.state === 'running') await run.done;
      await idle();
    }
  }
  if (run.live) throw new Error('the program on the page never ended');
  const how = await run.done;
  return { screen: await screenOf(term), reads, ended: how.signal ? endings[how.signal] : `exit ${how.status}` };
}

// Keys as a keyboard's data: one entry per key, several characters for an
// arrow; bursts break after every key the program reacts to. A signal key
// goes on its own: the kernel drops the echo it has not yet written of
// keys that came with one, which no one typing by hand ever sees.
const reacting = new Set(['\r', '\x04']);
const signalling = new Set(['\x03', '\x1c', '\x1a']);
function burstsOf(keys) {
  const bursts = [];
  let current = '';
  for (const ch of keys.join('')) {
    if (signalling.has(ch) && current) { bursts.push(current); current = ''; }
    current += ch;
    if (reacting.has(ch) || signalling.has(ch)) { bursts.push(current); current = ''; }
  }
  if (current) bursts.push(current);
  return bursts;
}
// Whatever state the keys leave the program in, these end it: a line
// ended, the end of input, and a key for the wait.
const ending = ['\x04', '\x04', '\x04', '\x04', 'k'];

// A paste, among the keys: one burst, its line breaks turned into
// carriage returns as the terminal does.
const paste = (text) => ({ paste: text.replace(/\n/g, '\r') });
const textOf = (burst) => (typeof burst === 'string' ? burst : burst.paste);
function allBursts(keys) {
  const bursts = [];
  let typed = [];
  for (const key of [...keys, null]) {
    if (typeof key === 'string') { typed.push(key); continue; }
    bursts.push(...burstsOf(typed));
    typed = [];
    if (key) bursts.push(key);
  }
  return [...bursts, ...ending];
}

async function compare(program, keys) {
  const bursts = allBursts(keys);
  const kernel = await kernelSide(program, bursts);
  const page = await pageSide(program, bursts, kernel.room);
  return { kernel, page, same: JSON.stringify({ ...kernel, room: 0 }) === JSON.stringify({ ...page, room: 0 }) };
}

const shown = (keys) => JSON.stringify(keys.map(textOf).join(''));

function assertSame({ kernel, page }, keys) {
  const message = `keys ${shown(keys)}`;
  assert.deepEqual(page.screen, kernel.screen, message + ': the screens differ');
  assert.deepEqual(page.reads, kernel.reads, message + ': the program read other bytes');
  assert.equal(page.ended, kernel.ended, message + ': the program ended otherwise');
}

// Both programs' dialogues, edited key by key.
const M = 'fraction-multiplication';
const D = 'fraction-division';
const ctrl = (letter) => String.fromCharCode(letter.toUpperCase().charCodeAt(0) - 64);
const cases = [
  ['a result', M, ['2/3\r', '3/4\r']],
  ['Ctrl-W erases the word before the cursor, blanks first', M, ['1/2 99', ctrl('w'), '\r', '3/4\r']],
  ['Ctrl-W over blanks, a slash and an accent', M, ['1/2 é/9  ', ctrl('w'), ctrl('w'), '\r', '3/4\r']],
  ['Ctrl-W takes an underscore for part of a word', M, ['12_34', ctrl('w'), '2/3\r', '3/4\r']],
  ['Ctrl-W at a line\'s start erases nothing', D, [ctrl('w'), '2/3\r', '3/4\r']],
  ['Ctrl-W takes a Hebrew letter for no part of a word', M, ['2/3 ab\u05d0', ctrl('w'), ctrl('w'), '\r', '3/4\r']],
  ['Ctrl-\\ ends the program', M, ['1', ctrl('\\')]],
  ['Ctrl-Z drops the line being typed', M, ['1', ctrl('z'), '2/3\r', '3/4\r']],
  ['Ctrl-V Ctrl-C puts ^C into the line', M, ['1', ctrl('v'), ctrl('c'), '/2\r', '3/4\r']],
  ['Ctrl-V Ctrl-V, then erased', D, ['2', ctrl('v'), ctrl('v'), '\x7f', '/3\r', '3/4\r']],
  ['Ctrl-R reprints the line', M, ['2/', ctrl('r'), '3\r', '3/4\r']],
  ['Ctrl-R after output in the middle of a line', D, ['2/3\r3', ctrl('r'), '/4\r']],
  ['Ctrl-S and Ctrl-Q never reach the program', M, ['2', ctrl('s'), ctrl('q'), '/3\r', '3/4\r']],
  ['a control character erased takes both its columns', M, [ctrl('a'), '\x7f', '2/3\r', '3/4\r']],
  ['a tab erased', D, ['2\t\x7f/3\t\x7f\r', '\t3/4\r']],
  ['an accent erased takes its two bytes', M, ['é\x7f2/3\r', '3/4\r']],
  ['an arrow is echoed and erased as the characters it sends', M, ['2/3\x1b[D\x7f\x7f\x7f\r', '3/4\r']],
  ['Ctrl-U', D, ['9/9', ctrl('u'), '2/3\r', '3/4\r']],
  ['Ctrl-D in the middle of a line', M, ['2/3', ctrl('d'), '4\r', '3/4\r']],
  ['Ctrl-D at once', D, [ctrl('d')]],
  ['one read takes one line', M, [paste('1/2\n3/4\n')]],
  ['one read takes one line, then the end of input', M, [paste('1/2\n' + ctrl('d'))]],
  ['a paste of two fractions and more, the rest dropped at the wait', D, [paste('2/3\n3/4\nxyz')]],
  ['a paste that ends in the middle of a line, the line then edited', M, [paste('2/3\n3'), '\x7f4/4\r']],
  ['Ctrl-C', D, ['2/', ctrl('c')]],
  ['a long line', M, [' '.repeat(1100) + '2/3\r', '3/4\r']],
  ['the key wait, ended by a key', D, ['1/0\r', 'x']],
  ['the key wait, ended by Ctrl-C', D, ['2/3\r', '3/4\r', ctrl('c')]],
  ['the key wait, ended by Ctrl-C after a farewell that ends its line', M, ['2/3\r', '3/4\r', ctrl('c')]],
  ['the key wait, ended by Ctrl-\\', D, ['1/0\r', ctrl('\\')]],
  ['Ctrl-Z and Ctrl-S do not end the key wait', M, ['1/0\r', ctrl('z'), ctrl('s'), 'x']],
];

for (const [name, program, keys] of cases) {
  test(`${program}: ${name}`, { timeout: 60000 }, async () => {
    assertSame(await compare(program, keys), keys);
  });
}

// Where the page does better than the kernel, the page alone.
const firstRow = ' ENTER 1st FRACTION NUMBER (p/q): =';
// The prompt and these digits fill the row, and the cursor waits at its
// margin: what is typed there, then erased, leaves the row as it was, and
// the next character starts the row below.
const fillsTheRow = '0'.repeat(44) + '1';
const keptTheRow = (page) => page.reads[0] === fillsTheRow + '/2\n' &&
  page.screen.lines.includes(firstRow + fillsTheRow) && page.screen.lines.includes('/2');
const pageOnly = [
  ['a tab typed at the right margin (where it moves nowhere), then erased', D,
    [fillsTheRow, '\t', '\x7f', '/2\r', '3/4\r'], keptTheRow],
  ['a character typed at the right margin, then erased', M, [fillsTheRow, 'x', '\x7f', '/2\r', '3/4\r'], keptTheRow],
  ['a character typed at the right margin, then it and the one before erased', M,
    [fillsTheRow, 'x', '\x7f', '\x7f', '/2\r', '3/4\r'],
    (page) => page.reads[0] === fillsTheRow.slice(0, -1) + '/2\n' &&
      page.screen.lines.includes(firstRow + fillsTheRow.slice(0, -1) + '/') && page.screen.lines.includes('2')],
  ['a wide character with one column left goes to the next row, and erased leaves the row above as it was', M,
    [fillsTheRow.slice(1), '中', '\x7f', '/2\r', '3/4\r'],
    (page) => page.reads[0] === fillsTheRow.slice(1) + '/2\n' && page.screen.lines.includes(firstRow + fillsTheRow.slice(1)) &&
      page.screen.lines.includes('/2')],
  ['a wide character erased takes both its columns', M, ['中\x7f2/3\r', '3/4\r'],
    (page) => page.screen.lines.includes(firstRow + '2/3')],
  ['Ctrl-H erases', M, ['29\b/3\r', '3/4\r'], (page) => page.screen.lines.includes(firstRow + '2/3')],
];
for (const [name, program, keys, holds] of pageOnly) {
  test(`${program}, the page alone: ${name}`, { timeout: 60000 }, async () => {
    const page = await pageSide(program, allBursts(keys));
    assert.ok(holds(page), `keys ${shown(keys)}: reads ${JSON.stringify(page.reads)}\n${page.screen.lines.join('\n')}`);
  });
}

// Random keys, from a fixed seed (FRACTION_SEED), each sequence that
// differs shrunk to the fewest keys that still differ.
function random(state) {
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const alphabet = [
  ...'0123456789'.split(''), '1', '2', '3', '/', '/', ' ', ' ', '-', '.', ':', 'é', 'x', '\t',
  '\x7f', '\x7f', '\x7f', ctrl('u'), ctrl('w'), ctrl('w'), ctrl('v'), ctrl('r'), ctrl('a'),
  ctrl('s') + ctrl('q'), ctrl('q'), ctrl('d'), ctrl('z'), '\x1b[D', '\r', '\r', '\r',
];
const rarely = [ctrl('c'), ctrl('\\')];

function randomKeys(next) {
  const keys = [];
  const length = 1 + Math.floor(next() * 24);
  let tabs = 0;
  const pick = () => {
    let key = alphabet[Math.floor(next() * alphabet.length)];
    // Few enough tabs that no line wraps.
    if (key === '\t' && ++tabs > 3) key = '1';
    return key;
  };
  while (keys.length < length) {
    const dice = next();
    if (dice < 0.02) keys.push(rarely[Math.floor(next() * rarely.length)]);
    // A paste holds no signal key: the kernel would drop the echo of what
    // came before it in the same piece.
    else if (dice < 0.07) keys.push(paste(Array.from({ length: 2 + Math.floor(next() * 6) }, pick)
      .filter((key) => key !== ctrl('z')).join('')));
    else keys.push(pick());
  }
  return keys;
}

async function shrink(program, keys) {
  let smallest = keys;
  for (let progress = true; progress;) {
    progress = false;
    for (let i = 0; i < smallest.length; i++) {
      const fewer = [...smallest.slice(0, i), ...smallest.slice(i + 1)];
      if (!(await compare(program, fewer)).same) {
        smallest = fewer;
        progress = true;
        break;
      }
    }
  }
  return smallest;
}

test(`${randomRuns} random key sequences, seed ${seed}, as the kernel edits them`, { timeout: 900000 }, async () => {
  const next = random(seed);
  const sequences = [];
  for (let i = 0; i < randomRuns; i++) sequences.push([next() < 0.5 ? M : D, randomKeys(next)]);
  const differing = [];
  const parallel = 4;
  let at = 0;
  await Promise.all(Array.from({ length: parallel }, async () => {
    while (at < sequences.length && differing.length < 3) {
      const [program, keys] = sequences[at++];
      if (!(await compare(program, keys)).same) differing.push([program, keys]);
    }
  }));
  if (!differing.length) return;
  const [program, keys] = differing[0];
  const smallest = await shrink(program, keys);
  assertSame(await compare(program, smallest), smallest);
  assert.fail(`keys ${shown(keys)} differ, but not once shrunk`);
});
