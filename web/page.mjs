// The page runs one program at a time in a real terminal (run.mjs), with
// the page's own signs of it around the terminal: the status line, the
// answer card, the screen reader's copy and the button to run it again.
import './terminal_styles.mjs';
import './offline.mjs';
import { Run } from './run.mjs';
import { loadProgram } from './program_loader.mjs';
import { create as createAnswerCard } from './answer_card.mjs';
import { create as createFit } from './terminal_fit.mjs';
import { terminalOptions } from './terminal_options.mjs';
import { ScreenReaderText } from './screen_reader_text.mjs';
import { TextInput } from './text_input.mjs';

// The terminal's own script, inlined before the page's, defines it.
const { Terminal } = globalThis;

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
const answerCard = document.getElementById('answer');
const answer = createAnswerCard(answerCard);
const fit = createFit(screen, main);

const term = new Terminal(terminalOptions(fit.initial()));
term.open(screen);
// How to leave the terminal is said beside it, and to whoever lands in it.
term.textarea.setAttribute('aria-describedby', 'terminal-help');

// What must be seen whole: once the answer has come, the answer; once the
// run is over, the line that says so and its button first.
const end = document.getElementById('end');
const fitting = fit.follow(() => body.dataset.state !== 'choosing', () => {
  const shown = answerCard.hidden ? [] : [answerCard];
  if (body.dataset.state === 'ended') return [end, ...shown];
  return body.dataset.state === 'waiting-for-key' ? shown : [];
});
term.loadAddon(fitting);
const refit = fitting.refit;
// With a selection in the terminal, Ctrl+C copies it and sends nothing, as
// the terminals of Windows and common editors do; without one it is the
// program's Ctrl-C. Ctrl+Shift+C copies too, where the browser leaves that
// key to the page. The copy itself is the terminal's own, of its selection.
term.attachCustomKeyEventHandler((event) => {
  const copying = event.ctrlKey && !event.altKey && !event.metaKey &&
    (event.key === 'c' || event.key === 'C' || event.keyCode === 67);
  if (!copying || !term.hasSelection()) return true;
  if (event.type === 'keydown') {
    document.execCommand('copy');
    event.preventDefault();
  }
  return false;
});
// A tap on the terminal, its margin included, focuses its input, which
// brings up a phone's keyboard.
screen.addEventListener('pointerup', () => term.focus());

// The run now on screen, or the one that ended last; null when none was
// picked. A run that was replaced is left, and never answered again.
let run = null;

// Tab is a character for the programs, as in any terminal, so only
// Shift+Tab leaves the terminal while one runs; it is never sent, and a
// key wait goes on. With no program running, Tab moves on as well. Caught
// on the way down, before the terminal sees the key. (WebKitGTK names
// Shift+Tab "Unidentified"; its key code is still the Tab key's.)
screen.addEventListener('keydown', (event) => {
  if (!(event.key === 'Tab' || event.keyCode === 9) || event.ctrlKey || event.altKey || event.metaKey) return;
  if (event.shiftKey || !run?.live) event.stopPropagation();
}, true);

const reader = new ScreenReaderText({
  rows: document.getElementById('terminal-rows'),
  log: document.getElementById('terminal-said'),
});
term.loadAddon(reader);

// Whether the key now being typed is the keyboard's repeat of a held key.
let repeated = false;
screen.addEventListener('keydown', (event) => { repeated = event.repeat; }, true);
screen.addEventListener('keyup', () => { repeated = false; }, true);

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
  if (state === 'reading' || state === 'waiting-for-key') reader.speak();
  if (run && says[state]) tell(says[state](run.name));
  if (state === 'waiting-for-key' && answer.show(programs[run.name])) refit();
}

// Every key and every text the terminal's input gives, whichever way
// it came.
function keys(data) {
  if (run?.live) {
    run.keys(data);
    term.write('', () => fit.revealCursorRow(term));
  } else if (run?.startsAgain(data, repeated)) start(run.name);
}
term.onData(keys);
term.loadAddon(new TextInput(screen, keys));

function howItEnded({ status, signal, error }) {
  if (signal) return signal === 'interrupt' ? 'was interrupted' : 'was quit';
  if (error) return `stopped: ${error}`;
  return status === 0 ? 'has ended' : `has ended with status ${status}`;
}

function finish(name, how) {
  setState('ended');
  tell(`${name} ${howItEnded(how)}. Press Enter or the button to run it again.`);
  again.textContent = `Run ${name} again`;
  again.hidden = false;
  answer.show(programs[name]);
  refit();
}

// Whatever runs is left, never to be answered again, with its screen-reader
// copy and its answer card; next (or null) is the run from now on.
function replaceRun(next) {
  run?.leave();
  run = next;
  reader.clear();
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
// page is restyled or laid out again. Only the screen of a run before this
// one is reset: the terminal is new, or reset already when the chooser
// was shown.
function start(name) {
  const shownBefore = run !== null;
  const thisRun = new Run(name, term, {
    state: setState,
    output(text) {
      answer.add(text);
      reader.output(text);
    },
    started() {
      for (const choice of choices) choice.setAttribute('aria-pressed', String(choice.dataset.program === name));
      document.title = `${name} \u00b7 ${chooserTitle}`;
      again.hidden = true;
      term.focus();
      refit();
    },
    ended: (how) => finish(name, how),
  });
  replaceRun(thisRun);
  setState('starting');
  if (shownBefore) term.reset();
  thisRun.start((options) => loadProgram(name, options));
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
again.addEventListener('click', () => { if (run && !run.live) start(run.name); });
window.addEventListener('hashchange', followAddress);
followAddress();
