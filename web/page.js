'use strict';
// The page runs one program at a time in a real terminal, with the line
// editor (line_editor.js) between the terminal's keys and the program's
// reads, as a kernel's terminal driver is for the native programs.
(function () {
  const programs = {
    'fraction-multiplication': fraction_multiplication,
    'fraction-division': fraction_division,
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
    // Off: in that mode the terminal drops text inserted without keys and
    // lets arrows move its hidden input's caret, which puts an input
    // method's text in the wrong place. Screen readers read the page's
    // own copy instead (screen_reader_text.js).
    screenReaderMode: false,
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

  // Every write to the terminal goes through here, so that the line
  // editor knows where the cursor is; the count of writes not yet shown
  // says when the terminal's own cursor can be asked instead.
  let unshown = 0;
  function show(text) {
    unshown++;
    term.write(text, () => { unshown--; });
  }
  const editor = lineEditor.createLineEditor({ columns: () => term.cols, widthOf: lineEditor.widthsOf(term) });
  const decoder = new TextDecoder();
  const reader = screenReaderText.attach(term, {
    rows: document.getElementById('terminal-rows'),
    log: document.getElementById('terminal-said'),
  });

  // The run now on screen; a run that was replaced is never answered again.
  let run = null;
  let ended = null;  // the program whose run ended last
  let pendingRead = null;
  let pendingKey = null;
  // The keys that ended the key wait, as one burst: each key within
  // burstGap of the last, for at most burstLimit, as the native wait
  // drains them. None of them starts a new run.
  const burstGap = 200;
  const burstLimit = 1000;
  let burst = null;  // { from, last } while one may still be coming
  // Whether the key now being typed is the keyboard's repeat of a held key.
  let repeated = false;
  screen.addEventListener('keydown', (event) => { repeated = event.repeat; }, true);
  screen.addEventListener('keyup', () => { repeated = false; }, true);

  function inBurst() {
    const now = performance.now();
    if (!burst || now - burst.last > burstGap || now - burst.from > burstLimit) {
      burst = null;
      return false;
    }
    burst.last = now;
    return true;
  }

  function setState(state) { body.dataset.state = state; }

  function serveRead() {
    if (!pendingRead) return;
    const bytes = editor.read(pendingRead.room);
    if (!bytes) return;
    const { resolve } = pendingRead;
    pendingRead = null;
    setState('running');
    resolve(bytes);
  }

  // Every key and every text the terminal's input gives, whichever way
  // it came.
  function keys(data) {
    if (!run) {
      // Only a fresh press of Enter runs the program again.
      if (!inBurst() && ended && data === '\r' && !repeated) start(ended);
      return;
    }
    if (unshown === 0) editor.cursorAt(term.buffer.active.cursorX);
    const { echo, signal } = editor.input(data);
    if (echo) show(echo);
    if (signal === 'interrupt') finish(run, 'was interrupted');
    else if (signal === 'quit') finish(run, 'was quit');
    else if (signal === 'key' && pendingKey) {
      const resolve = pendingKey;
      pendingKey = null;
      const now = performance.now();
      burst = { from: now, last: now };
      setState('running');
      resolve();
    } else serveRead();
  }
  term.onData(keys);
  textInput.attach(term, screen, keys);

  function consoleFor(thisRun) {
    const never = new Promise(() => {});
    return {
      write(bytes) {
        if (run !== thisRun) return;
        const text = decoder.decode(bytes, { stream: true });
        editor.output(text);
        reader.output(text);
        show(text);
      },
      read(room) {
        if (run !== thisRun) return never;
        return new Promise((resolve) => {
          pendingRead = { room, resolve };
          setState('reading');
          reader.speak();
          serveRead();
        });
      },
      waitForKey() {
        if (run !== thisRun) return never;
        editor.waitForKey();
        reader.speak();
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

  async function start(name) {
    const thisRun = { name };
    run = thisRun;
    ended = null;
    editor.reset();
    reader.clear();
    pendingRead = pendingKey = null;
    setState('starting');
    for (const choice of choices) choice.setAttribute('aria-pressed', String(choice.dataset.program === name));
    document.title = `${name} · Fraction calculators`;
    status.textContent = `${name} is running in the terminal above.`;
    again.hidden = true;
    term.reset();
    term.focus();
    try {
      const program = await programs[name]({ terminal: consoleFor(thisRun) });
      if (run !== thisRun) return;
      setState('running');
      const exitStatus = await program.ccall('main', 'number', [], [], { async: true });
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
