'use strict';
// What a screen reader gets of the terminal, kept by the page itself: the
// terminal's own screen-reader mode reads its hidden input in ways that
// lose text inserted without keys, so it stays off. The terminal's rows
// are kept as a list to read at leisure, and what the program writes
// between two of its waits (the heading and a prompt, a result, the
// invalid text) is added to a log that is announced as it grows.
const screenReaderText = (() => {
  // A tab, or a run of blanks, is read as one pause.
  const spoken = (text) => text.split('\n').map((line) => line.replace(/[\t ]+/g, ' ').trim())
    .filter((line) => line !== '');

  // rows: an element of role list; log: an element of role log.
  function attach(terminal, { rows, log }) {
    let unspoken = '';
    let queued = false;

    function showRows() {
      queued = false;
      const buffer = terminal.buffer.active;
      const items = rows.children;
      for (let i = 0; i < terminal.rows; i++) {
        const line = buffer.getLine(buffer.viewportY + i);
        const text = line ? line.translateToString(true) : '';
        let item = items[i];
        if (!item) {
          item = document.createElement('div');
          item.setAttribute('role', 'listitem');
          rows.appendChild(item);
        }
        if (item.textContent !== text) item.textContent = text;
      }
      while (rows.children.length > terminal.rows) rows.lastChild.remove();
      // Where the cursor is, as column and row of the rows above, for
      // whoever checks the screen.
      rows.dataset.cursor = `${buffer.cursorX},${buffer.baseY + buffer.cursorY - buffer.viewportY}`;
    }
    function queueRows() {
      if (queued) return;
      queued = true;
      requestAnimationFrame(showRows);
    }
    terminal.onWriteParsed(queueRows);
    terminal.onScroll(queueRows);
    terminal.onResize(queueRows);
    // The empty rows can wait until the page is idle: a program started
    // from the address writes first, and its output brings the rows at once.
    (window.requestIdleCallback || setTimeout)(queueRows);

    return {
      // The program's output, as the terminal is given it.
      output(text) { unspoken += text; },
      // The program waits: what it wrote since it last waited is said.
      speak() {
        const lines = spoken(unspoken);
        unspoken = '';
        if (!lines.length) return;
        const said = document.createElement('p');
        said.textContent = lines.join('\n');
        log.appendChild(said);
      },
      // A new run: nothing of the last one is left to read.
      clear() {
        unspoken = '';
        log.replaceChildren();
      },
    };
  }

  return { attach };
})();
if (typeof module === 'object' && module.exports) module.exports = screenReaderText;
