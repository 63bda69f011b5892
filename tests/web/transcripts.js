'use strict';
// What each program writes, and the table of inputs with the transcript
// each gives, read from the file the native tests read too
// (tests/support/dialogue_transcripts.inc); and a terminal's rendering of
// a transcript into screen rows.
const fs = require('fs');
const path = require('path');

// The file's entries: a name, then its arguments in parentheses, each a
// name or string literals side by side (joined, as C joins them).
function entriesOf(source) {
  const code = source.replace(/^[ \t]*\/\/.*$/gm, '');
  const tokens = code.match(/"(?:[^"\\\n]|\\.)*"|\w+|[(),]|\S/g) || [];
  const entries = [];
  for (let i = 0; i < tokens.length;) {
    const name = tokens[i++];
    if (!/^[A-Z_]+$/.test(name) || tokens[i++] !== '(') throw new Error(`transcripts: no entry at ${name}`);
    const args = [];
    let current = null;
    for (;;) {
      const token = tokens[i++];
      if (token === undefined) throw new Error(`transcripts: ${name} is not closed`);
      if (token === ',' || token === ')') {
        args.push(current);
        current = null;
        if (token === ')') break;
      } else if (token.startsWith('"')) {
        if (/\\[^nt"\\]/.test(token)) throw new Error(`transcripts: an escape neither reads alike in ${token}`);
        current = (current ?? '') + JSON.parse(token);
      } else current = token;
    }
    entries.push({ name, args });
  }
  return entries;
}

const entries = entriesOf(fs.readFileSync(path.join(__dirname, '..', 'support', 'dialogue_transcripts.inc'), 'utf8'));
const only = (name) => entries.filter((entry) => entry.name === name).map((entry) => entry.args);

const [[prompt1, prompt2]] = only('PROMPTS');
const [[resultStart, resultSeparator]] = only('RESULT_LINE');
const result = (fractions, combined, reduced) =>
  resultStart + fractions + resultSeparator + combined + resultSeparator + reduced;

const byName = {};  // the texts as the table names them
const texts = {};  // the texts by program
for (const [name, program, heading, underline, invalid, farewell] of only('TEXTS')) {
  byName[name] = texts[program] = { program, heading, underline, invalid, farewell };
}

// Every case of the table, with the transcript it gives: numbers is the
// result line's eight numbers, or null where the program rejects a fraction.
const cases = [
  ...only('SHOWS').map(([name, input, fractions, combined, reduced]) => ({ texts: byName[name], input, fractions, combined, reduced })),
  ...only('REJECTS').map(([name, input, which]) => ({ texts: byName[name], input, rejects: which })),
].map((c) => {
  const t = c.texts;
  const start = t.heading + t.underline + prompt1;
  const output = c.rejects === 'rejects_first' ? start + t.invalid
    : c.rejects === 'rejects_second' ? start + prompt2 + t.invalid
      : start + prompt2 + result(c.fractions, c.combined, c.reduced) + t.farewell;
  const numbers = c.rejects ? null : [c.fractions, c.combined, c.reduced].join('/').split('/');
  return { program: t.program, input: c.input, output, numbers };
});

// The result line a program writes for the fractions, as the table has it.
for (const t of Object.values(texts)) {
  t.result = (fractions) => {
    const found = only('SHOWS').find(([name, , f]) => byName[name] === t && f === fractions);
    if (!found) throw new Error(`transcripts: no case of ${t.program} gives ${fractions}`);
    return result(...found.slice(2));
  };
}

// The rows a terminal of this many columns shows for the text, each
// without its trailing blanks, the empty rows at the end left out. A line
// break also returns the carriage, as a terminal driver makes it do.
function render(pieces, columns = 132) {
  const rows = [[]];
  let column = 0;
  for (const ch of pieces.join('')) {
    if (ch === '\n') { rows.push([]); column = 0; continue; }
    if (ch === '\t') { column = Math.min(columns - 1, (Math.floor(column / 8) + 1) * 8); continue; }
    if (column === columns) { rows.push([]); column = 0; }
    const row = rows[rows.length - 1];
    while (row.length < column) row.push(' ');
    row[column++] = ch;
  }
  const out = rows.map((row) => row.join('').trimEnd());
  while (out.length && out[out.length - 1] === '') out.pop();
  return out;
}

module.exports = { texts, prompt1, prompt2, result, cases, render };
