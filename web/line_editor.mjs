// The page's terminal driver: what a kernel's line discipline does for the
// native programs in its default cooked mode (with UTF-8 input), between
// the keys typed into the terminal and what the program reads. It touches
// neither the page nor the terminal: the page hands it the keys (the data
// strings the terminal gives) and the program's output, and writes the
// echo it returns.
//
// While the program reads: keys are echoed and edited into a line, Enter
// queues the line, and a read takes at most one queued line. Control
// characters are echoed as ^X. Erase (Backspace, and Ctrl-H), Ctrl-U and
// Ctrl-W erase what they remove, exactly the cells its echo took; Ctrl-D
// queues the line as it is, and at a line's start the end of input;
// Ctrl-V takes the next key literally; Ctrl-R prints the line again on a
// row of its own; Ctrl-S and Ctrl-Q (flow control) reach no one. Ctrl-C
// and Ctrl-\ end the program, and Ctrl-Z, which a page cannot act on,
// only drops what was typed; all three are echoed and drop every line not
// yet read, as the kernel does on a signal key.
//
// The key wait: what was typed before it is dropped; Ctrl-C and Ctrl-\
// end the program; Ctrl-Z and the flow-control keys do nothing; any other
// key, or all of a paste, ends the wait unechoed.
const keys = {
  erase: '\x7f', backspace: '\b', kill: '\x15', wordErase: '\x17', endOfInput: '\x04',
  interrupt: '\x03', quit: '\x1c', suspend: '\x1a', literalNext: '\x16', reprint: '\x12',
  stopOutput: '\x13', startOutput: '\x11',
};
const signals = { [keys.interrupt]: 'interrupt', [keys.quit]: 'quit', [keys.suspend]: 'suspend' };
const encoder = new TextEncoder();

const isControl = (ch) => ch < ' ' || ch === '\x7f';
const caret = (ch) => '^' + String.fromCharCode(ch.charCodeAt(0) ^ 0x40);

// A word, for Ctrl-W, is what the kernel takes for one: letters, digits
// and underscores, and a character beyond ASCII when the first byte of
// its UTF-8 is a letter in Latin-1 (all of them but 0xD7 and 0xF7).
function inWord(ch) {
  const codePoint = ch.codePointAt(0);
  if (codePoint < 0x80) return /[A-Za-z0-9_]/.test(ch);
  const lead = codePoint < 0x800 ? 0xc0 | (codePoint >> 6)
    : codePoint < 0x10000 ? 0xe0 | (codePoint >> 12) : 0xf0 | (codePoint >> 18);
  return lead !== 0xd7 && lead !== 0xf7;
}

// The terminal's cell width of a character when it has none to say.
function narrowOrWide(codePoint) {
  if (codePoint >= 0x300 && codePoint <= 0x36f) return 0;
  const wide = (codePoint >= 0x1100 && codePoint <= 0x115f) ||
    (codePoint >= 0x2e80 && codePoint <= 0xa4cf && codePoint !== 0x303f) ||
    (codePoint >= 0xac00 && codePoint <= 0xd7a3) || (codePoint >= 0xf900 && codePoint <= 0xfaff) ||
    (codePoint >= 0xfe30 && codePoint <= 0xfe6f) || (codePoint >= 0xff00 && codePoint <= 0xff60) ||
    (codePoint >= 0xffe0 && codePoint <= 0xffe6) || (codePoint >= 0x20000 && codePoint <= 0x3fffd);
  return wide ? 2 : 1;
}

// columns() is the terminal's width now; widthOf(codePoint) the cells a
// character takes on it.
export function createLineEditor({ columns = () => 80, widthOf = narrowOrWide } = {}) {
  // Where the terminal's cursor is once it has shown everything written
  // so far: its column (the width itself when a character filled the
  // row, and the next one goes to the row below) and a count of rows,
  // for moving between them. The terminal starts a new row at a line
  // break, as it does when it turns each one into a carriage return too.
  const cursor = { column: 0, row: 0 };
  // Each character of the line being typed, with its echo, where that
  // began and how many cells it took; the output count tells whether
  // the program wrote since, which leaves those places out of date.
  let line = [];
  let outputs = 0;
  let queued = [];  // lines ended but not yet read; an empty one is the end of input
  let literal = false;  // the next key is taken as it is (after Ctrl-V)
  let waitingForKey = false;
  // The line the cursor is on, from its last line break: the row it
  // began on, and what stays on it besides the line being typed (the
  // program's output, and the echo of what is no longer being edited).
  let lineStartRow = 0;
  let settled = '';
  const settle = (text) => {
    settled += text;
    const end = settled.lastIndexOf('\n');
    if (end >= 0) settled = settled.slice(end + 1);
  };
  const echoOfLine = () => line.map((entry) => entry.echo).join('');

  function advance(ch) {
    const width = columns();
    if (ch === '\r') cursor.column = 0;
    else if (ch === '\n') { cursor.column = 0; lineStartRow = ++cursor.row; }
    else if (ch === '\b') cursor.column = Math.max(0, Math.min(cursor.column, width - 1) - 1);
    else if (ch === '\t') {
      if (cursor.column < width) cursor.column = Math.min(width - 1, (Math.floor(cursor.column / 8) + 1) * 8);
    } else if (!isControl(ch)) {
      const cells = widthOf(ch.codePointAt(0));
      if (cursor.column + cells > width) { cursor.column = 0; cursor.row++; }
      cursor.column += cells;
    }
  }

  // What the terminal is sent as echo, and where that leaves its cursor.
  let echo = '';
  function show(text) {
    echo += text;
    for (const ch of text) advance(ch);
  }

  function put(ch) {
    const shown = isControl(ch) && ch !== '\t' ? caret(ch) : ch;
    // A character with no room left on the row goes to the start of the
    // next one, and that is where it begins; a tab there moves nothing.
    if (ch !== '\t' && cursor.column + widthOf(shown.codePointAt(0)) > columns()) {
      cursor.column = 0;
      cursor.row++;
    }
    const entry = { ch, echo: shown, column: cursor.column, row: cursor.row, outputs };
    show(entry.echo);
    entry.cells = ch === '\t' ? cursor.column - entry.column
      : [...entry.echo].reduce((cells, c) => cells + widthOf(c.codePointAt(0)), 0);
    line.push(entry);
  }

  // Takes the last character back off the screen. On its own row the
  // way the kernel does it (a tab only backs over its columns); a
  // character that began on a row above, or one that filled its row,
  // by going back to where it began and clearing from there.
  function eraseLast() {
    const entry = line.pop();
    if (!entry || entry.cells === 0) return;
    const current = entry.outputs === outputs;
    if (current && (entry.row !== cursor.row || cursor.column >= columns())) {
      const up = cursor.row - entry.row;
      echo += (up > 0 ? `\x1b[${up}A` : '') + '\r' + (entry.column > 0 ? `\x1b[${entry.column}C` : '') + '\x1b[J';
      cursor.row = entry.row;
      cursor.column = entry.column;
      return;
    }
    show((entry.ch === '\t' ? '\b' : '\b \b').repeat(entry.cells));
  }

  function eraseWord() {
    while (line.length && !inWord(line[line.length - 1].ch)) eraseLast();
    while (line.length && inWord(line[line.length - 1].ch)) eraseLast();
  }

  // The line being typed, written out again from where the cursor is.
  function retype() {
    const again = line;
    line = [];
    for (const entry of again) put(entry.ch);
  }

  function reprint() {
    show(caret(keys.reprint) + '\n');
    settle('\n');
    retype();
  }

  function queue(text) {
    settle(text !== null && text.endsWith('\n') ? '\n' : echoOfLine());
    line = [];
    queued.push(text === null ? new Uint8Array(0) : encoder.encode(text));
  }

  const typed = () => line.map((entry) => entry.ch).join('');

  // One character while the program reads; a signal's name when it ends
  // the rest of the input.
  function type(ch) {
    if (literal) {
      literal = false;
      put(ch);
      return null;
    }
    switch (ch) {
      case '\r':
      case '\n':
        show('\n');
        queue(typed() + '\n');
        return null;
      case keys.erase:
      case keys.backspace:
        eraseLast();
        return null;
      case keys.kill:
        while (line.length) eraseLast();
        return null;
      case keys.wordErase:
        eraseWord();
        return null;
      case keys.endOfInput:
        queue(line.length ? typed() : null);
        return null;
      case keys.literalNext:
        // The caret stays under the cursor until the next key covers it.
        show('^\b');
        literal = true;
        return null;
      case keys.reprint:
        reprint();
        return null;
      case keys.stopOutput:
      case keys.startOutput:
        return null;
      case keys.interrupt:
      case keys.quit:
      case keys.suspend:
        show(caret(ch));
        settle(echoOfLine() + caret(ch));
        line = [];
        queued = [];
        return signals[ch];
    }
    put(ch);
    return null;
  }

  return {
    // Keys, as the terminal gives them: what to echo, and the signal
    // ('interrupt', 'quit', 'suspend') or, at the key wait, 'key' for
    // the key that ends it. Whatever follows a signal that ends the
    // program, or the key that ends the wait, is left unread.
    input(data) {
      echo = '';
      let signal = null;
      for (const ch of data) {
        if (waitingForKey) {
          if (ch === keys.suspend || ch === keys.stopOutput || ch === keys.startOutput) continue;
          waitingForKey = false;
          signal = ch === keys.interrupt || ch === keys.quit ? signals[ch] : 'key';
          // The native wait, ended by a signal, ends the program's open
          // line on its way out, as the page's wait does after its key.
          if (signal !== 'key' && cursor.column > 0) {
            show('\n');
            settle('\n');
          }
          break;
        }
        signal = type(ch);
        if (signal === 'interrupt' || signal === 'quit') break;
      }
      return { echo, signal };
    },
    // The program's output, as it goes to the terminal.
    output(text) {
      outputs++;
      settle(text);
      for (const ch of text) advance(ch);
    },
    // After the terminal's width changed: what brings back the line the
    // cursor is on, whole, from the row it began on. The terminal leaves
    // that line's rows as they were, each cut at the new width, where
    // everything above the cursor is wrapped again; so the line is erased
    // and written again, wrapped at the new width, with the places of what
    // is being typed as the erases need them.
    redraw() {
      const up = cursor.row - lineStartRow;
      echo = (up > 0 ? `\x1b[${up}A` : '') + '\r\x1b[J';
      cursor.row = lineStartRow;
      cursor.column = 0;
      show(settled);
      retype();
      if (literal) show('^\b');
      return echo;
    },
    // What one read of room bytes takes: at most one line, its tail
    // left for the next read; null when no line has ended yet, and an
    // empty array for the end of input.
    read(room) {
      if (!queued.length) return null;
      const next = queued[0];
      if (next.length <= room) queued.shift();
      else queued[0] = next.subarray(room);
      return next.subarray(0, room);
    },
    // Drops what was typed before the wait and takes the next key.
    waitForKey() {
      settle(echoOfLine());
      line = [];
      queued = [];
      literal = false;
      waitingForKey = true;
    },
    // The terminal's own word on where its cursor is, when it has shown
    // all it was sent.
    cursorAt(column) {
      cursor.column = column;
    },
  };
}

// The terminal's own width table, so that an erase takes exactly the
// cells a character took. xterm.js 5.5 keeps it private: its public
// Unicode handling (a proposed API) registers tables and picks one, but
// reads no width back, and a table of the page's own put in its place
// would change how the terminal draws what the program writes. Without
// it, the table above.
export function widthsOf(terminal) {
  const unicode = terminal?._core?.unicodeService;
  return unicode ? (codePoint) => unicode.wcwidth(codePoint) : narrowOrWide;
}
