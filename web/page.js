'use strict';
// The page runs one program at a time in a real terminal, with the line
// editor (line_editor.js) between the terminal's keys and the program's
// reads, as a kernel's terminal driver is for the native programs.
(function () {
  // Each program with the sign its answer card shows.
  const programs = { 'fraction-multiplication': '\u00d7', 'fraction-division': '\u00f7' };

  const body = document.body;
  const main = document.querySelector('main');
  const screen = document.getElementById('terminal');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const choices = document.querySelectorAll('button.program');
  const chooserStatus = status.textContent;
  const chooserTitle = document.title;
  const answer = answerCard.create(document.getElementById('answer'));
  const fit = terminalFit.create(screen, main);

  const initial = fit.initial();
  const term = new Terminal({
    cols: initial.cols,
    rows: initial.rows,
    fontSize: initial.fontSize,
    fontFamily: fit.fontFamily,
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
  // How to leave the terminal is said beside it, and to whoever lands in it.
  term.textarea.setAttribute('aria-describedby', 'terminal-help');

  const refit = fit.follow(term, () => body.dataset.state !== 'choosing');
  // A tap on the terminal, its margin included, focuses its input, which
  // brings up a phone's keyboard.
  screen.addEventListener('pointerup', () => term.focus());

  // Tab is a character for the programs, as in any terminal, so only
  // Shift+Tab leaves the terminal while one runs; it is never sent, and a
  // key wait goes on. With no program running, Tab moves on as well. Caught
  // on the way down, before the terminal sees the key. (WebKitGTK names
  // Shift+Tab "Unidentified"; its key code is still the Tab key's.)
  screen.addEventListener('keydown', (event) => {
    if (!(event.key === 'Tab' || event.keyCode === 9) || event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.shiftKey || !run) event.stopPropagation();
  }, true);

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
  let termUsed = false;  // anything written to the terminal since the page opened

  // The page's state, on body.dataset.state, and the words the line under
  // the terminal says for it:
  //   choosing         no program runs; the chooser's words
  //   starting         a program is being loaded
  //   reading          the program waits for a line
  //   running          the program works on what it read (no new words)
  //   waiting-for-key  the program waits for its one key to finish
  //   ended            the run is over (its words say how, from finish)
  const says = {
    starting: (name) => `${name} is starting.`,
    reading: (name) => `${name} is reading a fraction: type it in the terminal, then press Enter.`,
    'waiting-for-key': (name) => `${name} is waiting for a key: press any key in the terminal to finish.`,
  };

  function tell(text) {
    if (status.textContent !== text) status.textContent = text;
  }

  function setState(state) {
    body.dataset.state = state;
    if (run && says[state]) tell(says[state](run.name));
    if (state === 'waiting-for-key' && answer.show(programs[run.name])) refit();
  }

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
    term.write('', () => fit.revealCursorRow(term));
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
        answer.add(text);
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
    setState('ended');
    tell(`${thisRun.name} ${how}. Press Enter or the button to run it again.`);
    again.textContent = `Run ${thisRun.name} again`;
    again.hidden = false;
    answer.show(programs[thisRun.name]);
    refit();
  }

  // Whatever runs is left, never to be answered again, with its line, its
  // screen-reader copy and its answer card; next (or null) is the run from
  // now on.
  function replaceRun(next) {
    run = next;
    ended = null;
    editor.reset();
    reader.clear();
    pendingRead = pendingKey = null;
    answer.clear();
  }

  // Whatever runs is left and nothing is picked.
  function choose() {
    replaceRun(null);
    setState('choosing');
    for (const choice of choices) choice.setAttribute('aria-pressed', 'false');
    document.title = chooserTitle;
    tell(chooserStatus);
    again.hidden = true;
    term.reset();
    if (screen.contains(document.activeElement)) choices[0].focus();
    refit();
  }

  // The program comes first and the page's own signs of the run after it,
  // in the same task: the first prompt is written before anything of the
  // page is restyled or laid out again, and a terminal that has shown
  // nothing yet needs no reset.
  async function start(name) {
    const thisRun = { name };
    replaceRun(thisRun);
    setState('starting');
    if (termUsed) term.reset();
    termUsed = true;
    try {
      const program = await fractionProgram(name, { terminal: consoleFor(thisRun) });
      if (run !== thisRun) return;
      setState('running');
      const exited = program.ccall('main', 'number', [], [], { async: true });
      for (const choice of choices) choice.setAttribute('aria-pressed', String(choice.dataset.program === name));
      document.title = `${name} \u00b7 ${chooserTitle}`;
      again.hidden = true;
      term.focus();
      refit();
      const exitStatus = await exited;
      finish(thisRun, exitStatus === 0 ? 'has ended' : `has ended with status ${exitStatus}`);
    } catch (error) {
      finish(thisRun, `stopped: ${error}`);
    }
  }

  // The program the address names, if it names one: anything else, a
  // malformed escape included, names none.
  function programInAddress() {
    let name;
    try {
      name = decodeURIComponent(location.hash.slice(1));
    } catch {
      return null;
    }
    return Object.hasOwn(programs, name) ? name : null;
  }

  // The page follows its address: a program's name runs it, anything else
  // (back to the page's own address, say) ends the run and shows the chooser.
  function followAddress() {
    const name = programInAddress();
    if (name) start(name);
    else if (body.dataset.state !== 'choosing') choose();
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
  window.addEventListener('hashchange', followAddress);
  followAddress();
})();
