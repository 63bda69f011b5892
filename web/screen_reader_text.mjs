// What a screen reader gets of the terminal, kept by the page itself: the
// terminal's own screen-reader mode reads its hidden input in ways that
// lose text inserted without keys, so it stays off. The terminal's rows
// are kept as a list to read at leisure, and what the program writes
// between two of its waits (the heading and a prompt, a result, the
// invalid text) is added to a log that is announced as it grows.
// A terminal addon: loaded with terminal.loadAddon, released with dispose.

// A tab, or a run of blanks, is read as one pause.
const spoken = (text) => text.split('\n').map((line) => line.replace(/[\t ]+/g, ' ').trim())
  .filter((line) => line !== '');

export class ScreenReaderText {
  #rows;
  #log;
  #terminal = null;
  #listeners = [];
  #unspoken = '';
  #frame = 0;

  // rows: an element of role list; log: an element of role log.
  constructor({ rows, log }) {
    this.#rows = rows;
    this.#log = log;
  }

  activate(terminal) {
    this.#terminal = terminal;
    const queue = () => this.#queueRows();
    this.#listeners = [terminal.onWriteParsed(queue), terminal.onScroll(queue), terminal.onResize(queue)];
    // The empty rows can wait until the page is idle: a program started
    // from the address writes first, and its output brings the rows at once.
    if (window.requestIdleCallback) {
      const idle = requestIdleCallback(queue);
      this.#listeners.push({ dispose: () => cancelIdleCallback(idle) });
    } else {
      const timer = setTimeout(queue);
      this.#listeners.push({ dispose: () => clearTimeout(timer) });
    }
  }

  dispose() {
    for (const listener of this.#listeners) listener.dispose();
    this.#listeners = [];
    if (this.#frame) cancelAnimationFrame(this.#frame);
    this.#frame = 0;
    this.#terminal = null;
  }

  #queueRows() {
    if (this.#frame) return;
    this.#frame = requestAnimationFrame(() => {
      this.#frame = 0;
      this.#showRows();
    });
  }

  #showRows() {
    const terminal = this.#terminal;
    if (!terminal) return;
    const rows = this.#rows;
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

  // The program's output, as the terminal is given it.
  output(text) { this.#unspoken += text; }

  // The program waits: what it wrote since it last waited is said.
  speak() {
    const lines = spoken(this.#unspoken);
    this.#unspoken = '';
    if (!lines.length) return;
    const said = document.createElement('p');
    said.textContent = lines.join('\n');
    this.#log.appendChild(said);
  }

  // A new run: nothing of the last one is left to read.
  clear() {
    this.#unspoken = '';
    this.#log.replaceChildren();
  }
}
