// The calculation of a run as a person writes it: the two fractions, the
// operation and the two results, stacked, in MathML. On a narrow screen the
// terminal wraps the result line wherever its columns end; this card shows
// the same numbers whole, large enough to read.
//
// Every number is the program's own, cut from its result line as it wrote
// it ("\n %g/%g/%g/%g\t\t=%g/%g\t\t=%g/%g", in the dialogue's
// write_result); nothing is computed here, so the card can never disagree
// with the terminal. That line is the contract between the two: the card's
// reading of it is tested against the table of transcripts the native
// tests use (tests/support/dialogue_transcripts.inc).
const mathNamespace = 'http://www.w3.org/1998/Math/MathML';
// What one %g conversion can write: digits, a point, an exponent, a
// sign, or a word such as inf or nan. Never a blank, a slash or an
// equals sign, which are what separate the numbers.
const number = '([^\\s/=]+)';
const resultLine = new RegExp(
  `\\n ${number}/${number}/${number}/${number}\\t\\t=${number}/${number}\\t\\t=${number}/${number}(?=\\s|$)`, 'g');

// The eight numbers of the last result line in a program's output, as
// text, or null when it wrote none (as after its invalid text).
export function resultOf(output) {
  let last = null;
  for (const match of output.matchAll(resultLine)) last = match.slice(1);
  return last;
}

function element(name, children = [], attributes = {}) {
  const node = document.createElementNS(mathNamespace, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  for (const child of children) node.append(child);
  return node;
}

// A minus is typeset as one and read as "minus"; the rest stays as written.
function term(text) {
  const negative = text.startsWith('-');
  const magnitude = negative ? text.slice(1) : text;
  const token = element(/^[0-9.]/.test(magnitude) ? 'mn' : 'mi', [magnitude]);
  return negative ? element('mrow', [element('mo', ['\u2212'], { form: 'prefix' }), token]) : token;
}

// Each term keeps a gap from the bar of its own: an engine without a math
// font (Firefox with the fonts of a fresh desktop) otherwise sets the
// terms against the bar, or over it. The gap is that of a term's own
// extent: a number has no depth below its baseline, and stands about
// three quarters of its size above it.
const fraction = (numerator, denominator) => element('mfrac', [
  element('mpadded', [term(numerator)], { depth: '0.2em' }),
  element('mpadded', [term(denominator)], { height: '0.85em' }),
]);
const operator = (symbol) => element('mo', [symbol]);

// Four pieces, each its own formula, so that a narrow screen can break
// the line before an operator, as one does by hand, and never inside a
// fraction.
function render(container, numbers, symbol) {
  const [n1, d1, n2, d2, n3, d3, n4, d4] = numbers;
  const pieces = [
    [fraction(n1, d1)],
    [operator(symbol), fraction(n2, d2)],
    [operator('='), fraction(n3, d3)],
    [operator('='), fraction(n4, d4)],
  ];
  // In display style a fraction's terms keep the formula's full size.
  container.replaceChildren(...pieces.map((children, i) =>
    element('math', [element('mrow', children)], i === 3 ? { displaystyle: 'true', class: 'reduced' } : { displaystyle: 'true' })));
}

// The calculation as a pupil would type it: the numbers as the program
// wrote them, a fraction as p/q. Typeset fractions copy as their terms
// one after the other, or one to a line, which reads as other numbers.
export function plainText(numbers, symbol) {
  const [n1, d1, n2, d2, n3, d3, n4, d4] = numbers;
  return `${n1}/${d1} ${symbol} ${n2}/${d2} = ${n3}/${d3} = ${n4}/${d4}`;
}

// The card of the page: fed a run's output as the program writes it,
// shown when asked if a result line is there, emptied for the next run.
// A copy of any part of it copies the whole calculation as plain text.
export function create(card) {
  const formulas = card.querySelector('.formulas');
  let output = '';
  let shown = null;
  document.addEventListener('copy', (event) => {
    const selection = getSelection();
    if (!shown || card.hidden || !selection.rangeCount || !selection.getRangeAt(0).intersectsNode(card)) return;
    event.clipboardData.setData('text/plain', shown);
    event.preventDefault();
  });
  return {
    clear() {
      output = '';
      shown = null;
      card.hidden = true;
      formulas.replaceChildren();
    },
    add(text) { output += text; },
    // The operation's sign comes from the page, which knows the program.
    show(symbol) {
      const numbers = resultOf(output);
      if (!numbers || !card.hidden) return false;
      render(formulas, numbers, symbol);
      shown = plainText(numbers, symbol);
      card.hidden = false;
      return true;
    },
  };
}
