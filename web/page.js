'use strict';
// The page runs one program at a time in a real terminal and does for it
// what a kernel's terminal driver does for the native programs: while the
// program reads, typed keys are echoed and edited into a line that Enter
// sends; for the final key wait, what was typed before is dropped and the
// next key, not echoed, ends it.
(function () {
  const programs = {
    'fraction-multiplication': (options) => fractionProgram('fraction-multiplication', options),
    'fraction-division': (options) => fractionProgram('fraction-division', options),
  };
  // Wide enough that the longest result line (eight numbers of twelve
  // characters, tabs between) never wraps where the screen has the room.
  const wideColumns = 132;
  const rows = 30;
  const smallestWideFont = 11;
  const largestFont = 16;
  const narrowFont = 14;
  const fontFamily = '"DejaVu Sans Mono", Menlo, Consolas, "Liberation Mono", monospace';

  const body = document.body;
  const screen = document.getElementById('terminal');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const choices = document.querySelectorAll('button.program');

  // A monospace cell is this many font sizes wide.
  function cellWidthPerFontSize() {
    const probe = document.createElement('span');
    probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;font-size:100px';
    probe.style.fontFamily = fontFamily;
    probe.textContent = 'W'.repeat(50);
    document.body.appendChild(probe);
    const width = probe.getBoundingClientRect().width / 50 / 100;
    probe.remove();
    return width || 0.6;
  }
  const cellRatio = cellWidthPerFontSize() * 1.03;

  // All the columns at a readable size where they fit; on a phone, fewer
  // columns at a size to read, and long lines wrap.
  function layout() {
    const style = getComputedStyle(screen);
    const width = screen.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const wideFont = Math.floor((width / (wideColumns * cellRatio)) * 2) / 2;
    if (wideFont >= smallestWideFont) return { cols: wideColumns, fontSize: Math.min(wideFont, largestFont) };
    return { cols: Math.max(20, Math.floor(width / (narrowFont * cellRatio))), fontSize: narrowFont };
  }

  const initial = layout();
  const term = new Terminal({
    cols: initial.cols,
    rows: rows,
    fontSize: initial.fontSize,
    fontFamily: fontFamily,
    convertEol: true,
    screenReaderMode: true,
    cursorBlink: true,
    scrollback: 1000,
    theme: { background: '#10141b', foreground: '#e8ebf0', cursor: '#f0c040' },
  });
  term.open(screen);
  window.addEventListener('resize', () => {
    const next = layout();
    if (next.fontSize !== term.options.fontSize) term.options.fontSize = next.fontSize;
    if (next.cols !== term.cols) term.resize(next.cols, rows);
  });
  // A tap on the terminal, its margin included, focuses its input, which
  // brings up a phone's keyboard.
  screen.addEventListener('pointerup', () => term.focus());

  const encoder = new TextEncoder();
  const endOfInput = new Uint8Array(0);

  // The run now on screen; a run that was replaced is never answered again.
  let run = null;
  let ended = null;  // the program whose run ended last
  // The line being typed (one entry per character, with the columns its
  // echo took) and the lines sent but not yet read.
  let editing = [];
  let sent = [];
  let pendingRead = null;
  let pendingKey = null;
  let termUsed = false;  // anything written to the terminal since the page opened

  function setState(state) { body.dataset.state = state; }

  function echo(text) { term.write(text); }

  function columnsOf(ch) {
    if (ch === '\t') return 8 - (term.buffer.active.cursorX % 8);
    return ch < ' ' || ch === '\x7f' ? 2 : 1;
  }

  function eraseOne() {
    const gone = editing.pop();
    if (gone) echo('\b \b'.repeat(gone.columns));
  }

  function send(text) {
    editing = [];
    sent.push(text === null ? endOfInput : encoder.encode(text));
  }

  function type(ch) {
    switch (ch) {
      case '\r':
      case '\n':
        echo('\r\n');
        send(editing.map((c) => c.ch).join('') + '\n');
        return;
      case '\x7f':
      case '\b':
        eraseOne();
        return;
      case '\x15':  // Ctrl-U
        while (editing.length) eraseOne();
        return;
      case '\x04':  // Ctrl-D: the end of input at a line's start, else the line as it is
        send(editing.length ? editing.map((c) => c.ch).join('') : null);
        return;
      case '\x03':  // Ctrl-C
        echo('^C');
        finish(run, 'was interrupted');
        return;
    }
    const columns = columnsOf(ch);
    editing.push({ ch, columns });
    if (ch === '\t' || (ch >= ' ' && ch !== '\x7f')) echo(ch);
    else echo('^' + String.fromCharCode(ch.charCodeAt(0) ^ 0x40));
  }

  // A read takes what one line holds, at most room bytes of it.
  function serveRead() {
    if (!pendingRead || !sent.length) return;
    const { room, resolve } = pendingRead;
    pendingRead = null;
    const next = sent[0];
    if (next.length <= room) sent.shift();
    else sent[0] = next.subarray(room);
    setState('running');
    resolve(next.subarray(0, room));
  }

  term.onData((data) => {
    if (!run) {
      if (ended && data === '\r') start(ended);
      return;
    }
    if (pendingKey) {
      // Ctrl-C still interrupts, as the terminal's signal keys stay on for
      // the native wait; any other key, or all of a paste, ends the wait
      // and is swallowed.
      if (data === '\x03') {
        finish(run, 'was interrupted');
        return;
      }
      const resolve = pendingKey;
      pendingKey = null;
      setState('running');
      resolve();
      return;
    }
    for (const ch of data) {
      if (!run) return;
      type(ch);
    }
    serveRead();
  });

  function consoleFor(thisRun) {
    const never = new Promise(() => {});
    return {
      write(bytes) { if (run === thisRun) term.write(bytes); },
      read(room) {
        if (run !== thisRun) return never;
        return new Promise((resolve) => {
          pendingRead = { room, resolve };
          setState('reading');
          serveRead();
        });
      },
      waitForKey() {
        if (run !== thisRun) return never;
        editing = [];
        sent = [];
        return new Promise((resolve) => {
          pendingKey = resolve;
          setState('waiting-for-key');
        });
      },
    };
  }

  function finish(thisRun, how) {
    if (!thisRun || run !== thisRun) return;
    run = null;
    ended = thisRun.name;
    pendingRead = pendingKey = null;
    status.textContent = `${thisRun.name} ${how}. Press Enter or the button to run it again.`;
    again.textContent = `Run ${thisRun.name} again`;
    again.hidden = false;
    setState('ended');
  }

  // The program comes first and the page's own signs of the run after it,
  // in the same task: the first prompt is written before anything of the
  // page is restyled or laid out again, and a terminal that has shown
  // nothing yet needs no reset.
  async function start(name) {
    const thisRun = { name };
    run = thisRun;
    ended = null;
    editing = [];
    sent = [];
    pendingRead = pendingKey = null;
    setState('starting');
    if (termUsed) term.reset();
    termUsed = true;
    try {
      const program = await programs[name]({ terminal: consoleFor(thisRun) });
      if (run !== thisRun) return;
      setState('running');
      const exited = program.ccall('main', 'number', [], [], { async: true });
      for (const choice of choices) choice.setAttribute('aria-pressed', String(choice.dataset.program === name));
      document.title = `${name} · Fraction calculators`;
      status.textContent = `${name} is running in the terminal above.`;
      again.hidden = true;
      term.focus();
      const exitStatus = await exited;
      finish(thisRun, exitStatus === 0 ? 'has ended' : `has ended with status ${exitStatus}`);
    } catch (error) {
      finish(thisRun, `stopped: ${error}`);
    }
  }

  function startFromAddress() {
    const name = decodeURIComponent(location.hash.slice(1));
    if (Object.hasOwn(programs, name)) start(name);
  }

  for (const choice of choices) {
    choice.addEventListener('click', () => {
      const hash = '#' + choice.dataset.program;
      // The address names the program, so it can be handed out as a link.
      if (location.hash === hash) start(choice.dataset.program);
      else location.hash = hash;
    });
  }
  again.addEventListener('click', () => { if (ended) start(ended); });
  window.addEventListener('hashchange', startFromAddress);
  startFromAddress();
})();
