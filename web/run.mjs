// One start of a program in a terminal, as a terminal application has it:
// the console the program's module reads and writes through, with the
// line editor (line_editor.mjs) between the terminal's keys and the
// program's reads, as a kernel's terminal driver is for the native
// programs. It knows nothing of a page: the page and the tests that hold
// its line editing against the kernel's drive the same run.
import { createLineEditor, widthsOf } from './line_editor.mjs';

// After the key that ended the key wait, keys that follow it quickly (each
// within burstGap of the last, for at most burstLimit) are taken as the
// same press: a key that bounces, a second tap, an on-screen keyboard's
// Enter sent twice. None of them runs the program again; an Enter pressed
// on purpose after them does. This is a person's timing, not the native
// wait's, which drains only the bytes of one key (an escape sequence, a
// paste) that come within a few milliseconds.
const burstGap = 200;
const burstLimit = 1000;

const never = new Promise(() => {});

// What the page says of how a run ended: { status } for an exit,
// { signal: 'interrupt' | 'quit' } for a signal key, { error } for a
// program that could not be run.
export class Run {
  // starting, running (working on what it read), reading, waiting-for-key, ended
  state = 'starting';
  #terminal;
  #editor;
  #hooks;
  #readLimit;
  #decoder = new TextDecoder();
  #unshown = 0;
  #pendingRead = null;
  #pendingKey = null;
  #burst = null;
  #settled;
  #resizing;
  // Resolves to how the run ended, or to null when it was left.
  done = new Promise((resolve) => { this.#settled = resolve; });

  // terminal: an xterm.js terminal (the page's, or a headless one).
  // hooks: state(state) for each change; output(text) for what the program
  // writes, beside the terminal; read(bytes) for each read served;
  // started() once main runs; ended(how) once, when the program ends.
  // readLimit caps a read's size, as a kernel's buffer does.
  constructor(name, terminal, hooks = {}, { readLimit = Infinity } = {}) {
    this.name = name;
    this.#terminal = terminal;
    this.#hooks = hooks;
    this.#readLimit = readLimit;
    this.#editor = createLineEditor({ columns: () => terminal.cols, widthOf: widthsOf(terminal) });
    // A new width (a rotation, a zoom) leaves the cursor's line cut at
    // it: the line is written again, so that the screen shows what the
    // program will read, and erases take what is shown. This holds for
    // as long as the run is on screen, its end included.
    let columns = terminal.cols;
    this.#resizing = terminal.onResize(({ cols }) => {
      if (cols === columns) return;
      columns = cols;
      this.#show(this.#editor.redraw());
    });
  }

  get live() { return this.state !== 'ended'; }

  // The module's console: a run that is over is never answered again.
  console = {
    write: (bytes) => {
      if (!this.live) return;
      const text = this.#decoder.decode(bytes, { stream: true });
      this.#hooks.output?.(text);
      this.#editor.output(text);
      this.#show(text);
    },
    read: (room) => {
      if (!this.live) return never;
      return new Promise((resolve) => {
        this.#pendingRead = { room, resolve };
        this.#setState('reading');
        this.#serveRead();
      });
    },
    waitForKey: () => {
      if (!this.live) return never;
      this.#editor.waitForKey();
      return new Promise((resolve) => {
        this.#pendingKey = resolve;
        this.#setState('waiting-for-key');
      });
    },
  };

  // load(options) gives the program's module, built with these options.
  async start(load) {
    try {
      const program = await load({ terminal: this.console });
      if (!this.live) return;
      this.#setState('running');
      const exited = program.ccall('main', 'number', [], [], { async: true });
      this.#hooks.started?.();
      this.#end({ status: await exited });
    } catch (error) {
      this.#end({ error });
    }
  }

  // Every key and every text the terminal's input gives, whichever way it
  // came, while the run is live.
  keys(data) {
    if (!this.live) return;
    if (this.#unshown === 0) this.#editor.cursorAt(this.#terminal.buffer.active.cursorX);
    const { echo, signal } = this.#editor.input(data);
    if (echo) this.#show(echo);
    if (signal === 'interrupt' || signal === 'quit') this.#end({ signal });
    else if (signal === 'key' && this.#pendingKey) {
      const resolve = this.#pendingKey;
      this.#pendingKey = null;
      const now = performance.now();
      this.#burst = { from: now, last: now };
      this.#setState('running');
      resolve();
    } else this.#serveRead();
  }

  // Whether a key typed once the run is over starts it again: only a
  // fresh press of Enter, not one of the burst that ended the key wait.
  startsAgain(data, repeated) {
    const now = performance.now();
    const burst = this.#burst;
    if (burst && now - burst.last <= burstGap && now - burst.from <= burstLimit) {
      burst.last = now;
      return false;
    }
    this.#burst = null;
    return !this.live && data === '\r' && !repeated;
  }

  // The run is left, whatever it was doing, and says nothing more.
  leave() {
    this.#end(null);
    this.#resizing.dispose();
  }

  // The one way a run ends: its pending read and key are dropped with it.
  #end(how) {
    if (!this.live) return;
    this.state = 'ended';
    this.#pendingRead = this.#pendingKey = null;
    if (how) this.#hooks.ended?.(how);
    this.#settled(how);
  }

  // Every write to the terminal goes through here, so that the line
  // editor knows where the cursor is; the count of writes not yet shown
  // says when the terminal's own cursor can be asked instead.
  #show(text) {
    this.#unshown++;
    this.#terminal.write(text, () => { this.#unshown--; });
  }

  #setState(state) {
    this.state = state;
    this.#hooks.state?.(state);
  }

  #serveRead() {
    if (!this.#pendingRead) return;
    const bytes = this.#editor.read(Math.min(this.#pendingRead.room, this.#readLimit));
    if (!bytes) return;
    const { resolve } = this.#pendingRead;
    this.#pendingRead = null;
    this.#setState('running');
    this.#hooks.read?.(bytes);
    resolve(bytes);
  }
}
