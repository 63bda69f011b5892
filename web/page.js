'use strict';
// The page runs one program at a time in a real terminal and does for it
// what a kernel's terminal driver does for the native programs: while the
// program reads, typed keys are echoed and edited into a line that Enter
// sends; for the final key wait, what was typed before is dropped and the
// next key, not echoed, ends it.
(function () {
  // Each program with the sign its answer card shows.
  const programs = {
    'fraction-multiplication': {
      factory: (options) => fractionProgram('fraction-multiplication', options), operation: '\u00d7',
    },
    'fraction-division': { factory: (options) => fractionProgram('fraction-division', options), operation: '\u00f7' },
  };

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
    screenReaderMode: true,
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
    if (state === 'waiting-for-key' && answer.show(programs[run.name].operation)) refit();
  }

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
      write(bytes) {
        if (run !== thisRun) return;
        answer.add(bytes);
        term.write(bytes);
      },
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
    setState('ended');
    tell(`${thisRun.name} ${how}. Press Enter or the button to run it again.`);
    again.textContent = `Run ${thisRun.name} again`;
    again.hidden = false;
    answer.show(programs[thisRun.name].operation);
    refit();
  }

  // Whatever runs is left, never to be answered, and nothing is picked.
  function choose() {
    run = null;
    ended = null;
    editing = [];
    sent = [];
    pendingRead = pendingKey = null;
    setState('choosing');
    for (const choice of choices) choice.setAttribute('aria-pressed', 'false');
    document.title = chooserTitle;
    tell(chooserStatus);
    again.hidden = true;
    answer.clear();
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
    run = thisRun;
    ended = null;
    editing = [];
    sent = [];
    pendingRead = pendingKey = null;
    setState('starting');
    answer.clear();
    if (termUsed) term.reset();
    termUsed = true;
    try {
      const program = await programs[name].factory({ terminal: consoleFor(thisRun) });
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
