// Text that reaches the terminal's hidden input other than by a key the
// terminal acts on: inserted (dictation, a suggestion, an emoji picker),
// an autocorrection replacing a word, a Backspace or an Enter from an
// on-screen keyboard that sends no key code of its own, text dropped in.
// The terminal (xterm.js) reads keys, pastes and compositions itself; of
// the rest it would take only plain inserted text, and that without what
// it replaced. So every such change to its input is read here instead,
// before the terminal sees it, and turned into the keys that make the same
// change to the line: one erase for each character taken away, then the
// characters put in. The program gets exactly what is echoed.
const erase = '\x7f';

// The change from one value of the input to the next: the characters
// after their common start taken back, the new ones typed. Whatever
// followed the change in the input is typed again, as the line has it.
function change(before, after) {
  const a = [...before];
  const b = [...after];
  let start = 0;
  while (start < a.length && start < b.length && a[start] === b[start]) start++;
  return erase.repeat(a.length - start) + b.slice(start).join('');
}

const composing = (event) => event.isComposing || /Composition/.test(event.inputType || '');

// A terminal addon. send(data) hands keys to the page as the terminal's
// onData does; the listeners go on the terminal's container, so that they
// come first.
export class TextInput {
  #container;
  #send;
  #released = [];

  constructor(container, send) {
    this.#container = container;
    this.#send = send;
  }

  dispose() {
    for (const release of this.#released) release();
    this.#released = [];
  }

  activate(terminal) {
    const container = this.#container;
    const send = this.#send;
    const textarea = terminal.textarea;
    const listening = new AbortController();
    const options = { capture: true, signal: listening.signal };
    let before = null;
    // Whether the terminal passed anything on since the key now down was
    // pressed: it does so at the key press and leaves the input to change
    // after it, which is then no news.
    let sent = false;
    let keyDown = false;
    const data = terminal.onData(() => { sent = true; });
    this.#released.push(() => data.dispose(), () => listening.abort());
    // A key with no code of its own (229) outside a composition is an
    // on-screen keyboard's: the terminal would guess its text from the
    // input later, and get an erased or a replaced word wrong. The input
    // event that follows says exactly what it did.
    container.addEventListener('keydown', (event) => {
      keyDown = true;
      sent = false;
      if (event.keyCode === 229 && !event.isComposing) event.stopPropagation();
    }, options);
    container.addEventListener('keyup', () => { keyDown = false; }, options);
    container.addEventListener('beforeinput', (event) => {
      if (event.target !== textarea || composing(event)) return;
      // An erase in an empty input changes nothing there, and so would be
      // lost: it is the line's erase all the same.
      if (event.inputType === 'deleteContentBackward' && textarea.value === '') {
        event.preventDefault();
        send(erase);
        return;
      }
      before = textarea.value;
      if (!keyDown) sent = false;
    }, options);
    container.addEventListener('input', (event) => {
      if (event.target !== textarea || composing(event)) return;
      event.stopPropagation();
      const was = before;
      before = null;
      if (sent) return;
      // Without the value before (no beforeinput came), what the event
      // says it did.
      const keys = was !== null ? change(was, textarea.value)
        : event.inputType === 'deleteContentBackward' ? erase : event.data || '';
      if (keys) send(keys);
    }, options);
  }
}
