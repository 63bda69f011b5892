'use strict';
// How long the web page takes to show its first prompt, against a floor:
// the same page (its markup, styles and terminal) whose only script starts
// the terminal and writes the heading and the first prompt at once. Both
// load from disk side by side in one browser, in rounds (each a load of
// either, in turns, so that each round's pair sees the same machine); the
// figure is the median of the rounds' ratios, given in each engine.
// A load is timed from the start of navigation to two marks: the moment
// the prompt is in the terminal's rows, and the moment the frame that
// draws it is on screen (see watchForPrompt).
//
// Usage: node bench/web_page_load.js [PAGE] [ROUNDS]
//   PAGE: default build-web/fraction-calculators.html (the web preset)
//   ROUNDS: default 40 (a shared machine moves single loads by a tenth)
//   FRACTION_BROWSER=chromium|firefox|webkit: that engine alone (default: all three)
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { pathToFileURL } = require('url');
const { launch, engines } = require('../tests/web/browser.js');

const page = path.resolve(process.argv[2] || path.join(__dirname, '..', 'build-web', 'fraction-calculators.html'));
const rounds = Number(process.argv[3] || 40);
const warmUp = 3;
const viewport = { width: 1280, height: 900 };
const heading = '\n\t\tYOUR WELCOME TO THE MULTIPLICATION OF FRACTION NUMBER.\n\t\t' + '*'.repeat(54);
const prompt = '\n\n ENTER 1st FRACTION NUMBER (p/q): =';

// Runs in each page before any of its own scripts: notes when the prompt
// reaches the terminal's rows, and when the frame that draws it is on
// screen: Chromium says so itself (element timing, the time the frame was
// presented); elsewhere it is the start of the next frame, which begins
// once the one before it was handed to the screen (WebKitGTK's compositor
// may take longer still to show it).
function watchForPrompt(text) {
  new MutationObserver((changes, observer) => {
    const rows = document.querySelector('.xterm-rows');
    const row = rows && [...rows.children].find((r) => r.textContent.replace(/\u00a0/g, ' ').includes(text));
    if (!row) return;
    window.firstPromptAt = performance.now();
    observer.disconnect();
    if (PerformanceObserver.supportedEntryTypes?.includes('element')) {
      // Element timing reports the text of the elements marked, and the
      // row's text is in its children.
      for (const part of [row, ...row.querySelectorAll('*')]) part.setAttribute('elementtiming', 'prompt');
      new PerformanceObserver((list, timing) => {
        const entry = list.getEntries().find((e) => e.identifier === 'prompt');
        if (!entry) return;
        window.promptShownAt = entry.renderTime;
        timing.disconnect();
      }).observe({ type: 'element', buffered: true });
    } else requestAnimationFrame((frame) => { window.promptShownAt = frame; });
  }).observe(document, { subtree: true, childList: true, characterData: true });
}
const watcher = `<script>(${watchForPrompt})(${JSON.stringify(prompt.trim())});</script>`;

function withWatcher(html) {
  const head = html.search(/<head[^>]*>/i);
  const at = html.indexOf('>', head) + 1;
  return html.slice(0, at) + '\n' + watcher + html.slice(at);
}

// The floor: every script but the terminal's replaced by one that opens a
// terminal as the page's own looks in this engine (its rows, columns and
// font, read from a load of the page, and the options the page gives its
// terminal) and writes to it at once. The page's content policy goes too,
// since it would refuse that script.
function floorPage(html, look, options) {
  html = html.replace(/<meta http-equiv="Content-Security-Policy"[^>]*>\n?/i, '');
  const scripts = [...html.matchAll(/<script\b[^>]*>[\s\S]*?<\/script>/gi)];
  const terminal = scripts.filter((m) => /^<script data-part="terminal">/.test(m[0]));
  if (terminal.length !== 1) throw new Error(`${page}: no single script element of the terminal`);
  const start = `<script>(() => {
  const term = new Terminal(${JSON.stringify({ ...options(look), fontFamily: look.fontFamily })});
  term.open(document.getElementById('terminal'));
  term.write(${JSON.stringify(heading + prompt)});
  term.focus();
})();</script>`;
  let out = '';
  let from = 0;
  for (const m of scripts) {
    out += html.slice(from, m.index) + (m === terminal[0] ? m[0] : '');
    from = m.index + m[0].length;
  }
  out += html.slice(from);
  return out.replace(/<\/body>/i, start + '\n</body>');
}

// The terminal as the page set it up: its size in cells and its font.
function terminalLook() {
  const rows = document.querySelector('.xterm-rows');
  const style = getComputedStyle(rows);
  const probe = document.createElement('span');
  probe.style.cssText = `position:absolute;visibility:hidden;white-space:pre;font-size:${style.fontSize};font-family:${style.fontFamily}`;
  probe.textContent = 'W'.repeat(100);
  document.body.appendChild(probe);
  const cell = probe.getBoundingClientRect().width / 100;
  probe.remove();
  return {
    rows: rows.children.length,
    cols: Math.round(document.querySelector('.xterm-screen').getBoundingClientRect().width / cell),
    fontSize: parseFloat(style.fontSize),
    fontFamily: style.fontFamily,
  };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// One load in a new tab: the times to the first prompt in the rows and on
// screen, in milliseconds.
async function load(browser, url, also = null) {
  const tab = await browser.newPage();
  try {
    await tab.setViewport(viewport);
    await tab.goto(url);
    await tab.waitForFunction(() => window.promptShownAt !== undefined, { timeout: 20000 });
    const at = await tab.evaluate(() => ({ rows: window.firstPromptAt, screen: window.promptShownAt }));
    return also ? { at, also: await tab.evaluate(also) } : { at };
  } finally {
    await tab.close();
  }
}

async function measure(engine, directory, html) {
  const real = path.join(directory, `page-${engine}.html`);
  fs.writeFileSync(real, withWatcher(html));
  const realUrl = pathToFileURL(real).href + '#fraction-multiplication';
  const browser = await launch(engine);
  try {
    const { also: look } = await load(browser, realUrl, terminalLook);
    const floor = path.join(directory, `floor-${engine}.html`);
    const { terminalOptions } = await import('../web/terminal_options.mjs');
    fs.writeFileSync(floor, withWatcher(floorPage(html, look, terminalOptions)));
    const floorUrl = pathToFileURL(floor).href;
    const marks = ['rows', 'screen'];
    const times = Object.fromEntries(marks.map((mark) => [mark, { page: [], floor: [], ratio: [] }]));
    for (let i = -warmUp; i < rounds; i++) {
      const order = i % 2 ? [realUrl, floorUrl] : [floorUrl, realUrl];
      const got = {};
      for (const url of order) got[url] = (await load(browser, url)).at;
      if (i < 0) continue;
      for (const mark of marks) {
        times[mark].page.push(got[realUrl][mark]);
        times[mark].floor.push(got[floorUrl][mark]);
        times[mark].ratio.push(got[realUrl][mark] / got[floorUrl][mark]);
      }
    }
    return { version: await browser.version(), look, times };
  } finally {
    await browser.close();
  }
}

(async () => {
  const html = fs.readFileSync(page, 'utf8');
  const gzipped = zlib.gzipSync(html, { level: 9 }).length;
  console.log(`page: ${Buffer.byteLength(html)} bytes (${(Buffer.byteLength(html) / 1024).toFixed(1)} KiB), ` +
    `gzipped ${gzipped} bytes (${(gzipped / 1024).toFixed(1)} KiB)`);
  const chosen = process.env.FRACTION_BROWSER ? [process.env.FRACTION_BROWSER] : engines;
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'fraction-bench-'));
  try {
    for (const engine of chosen) {
      const { version, times } = await measure(engine, directory, html);
      for (const [mark, words] of [['rows', 'in the rows'], ['screen', 'on screen']]) {
        const ratios = [...times[mark].ratio].sort((a, b) => a - b);
        console.log(`${engine} (${version}), ${rounds} rounds: first prompt ${words} after ` +
          `${median(times[mark].page).toFixed(1)} ms, the floor after ${median(times[mark].floor).toFixed(1)} ms ` +
          `(medians); median ratio ${median(ratios).toFixed(2)}× the floor ` +
          `(quartiles ${ratios[rounds >> 2].toFixed(2)}–${ratios[(3 * rounds) >> 2].toFixed(2)})`);
      }
    }
  } finally {
    fs.rmSync(directory, { recursive: true, force: true });
  }
})().catch((error) => {
  console.error(`web_page_load: ${error.message}`);
  process.exit(1);
});
