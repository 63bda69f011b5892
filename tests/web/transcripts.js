'use strict';
// What each program writes, spelt out as the native tests have it, and a
// terminal's rendering of a transcript into screen rows.
const spaces = (n) => ' '.repeat(n);
const banner = '\n\n' + spaces(9) + '>' + '-'.repeat(22) + '> WWW.EXAMPLE.COM <' + '-'.repeat(20) + '<';
const farewellStart = '\n\n\n' + spaces(31) + '< THANK YOU FOR USING. >';
const by = '\n\n' + spaces(32) + '-----< BY >-----';

const prompt1 = '\n\n ENTER 1st FRACTION NUMBER (p/q): =';
const prompt2 = '\n\n ENTER 2nd FRACTION NUMBER (p/q): =';
const result = (fractions, combined, reduced) => `\n ${fractions}\t\t=${combined}\t\t=${reduced}`;

// The result groups each program gives for the fractions the page tests use.
const products = { '2/3/3/4': ['6/12', '1/2'], '3/4/1/2': ['3/8', '3/8'] };
const quotients = { '2/3/3/4': ['8/9', '8/9'], '3/4/1/2': ['6/4', '3/2'] };

const texts = {
  'fraction-multiplication': {
    heading: '\n\t\tYOUR WELCOME TO THE MULTIPLICATION OF FRACTION NUMBER.',
    underline: '\n\t\t' + '*'.repeat(54),
    invalid: '\n NOT A VALID FRACTION NUMBER !' + spaces(7),
    farewell: farewellStart + '\n\n' + spaces(3) +
      '< PROGRAM TO FIND MULTIPLICATION OF FRACTION NUMBER, BUILT ON 12-04-2015. >' + by + banner +
      spaces(29) + '\n',
    result: (fractions) => result(fractions, ...products[fractions]),
  },
  'fraction-division': {
    heading: '\n VISIT REGULAR ON WWW.EXAMPLE.COM',
    underline: '\n' + '*'.repeat(34),
    invalid: '\n NOT A VALID FRACTION NUMBER !',
    farewell: farewellStart + '\n\n' + spaces(5) +
      '< PROGRAM TO FIND DIVISION OF FRACTION NUMBER, BUILT ON 12-04-2015. >' + by + banner,
    result: (fractions) => result(fractions, ...quotients[fractions]),
  },
};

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

module.exports = { texts, prompt1, prompt2, result, render };
