'use strict';
// Loads the web page from disk in headless Chromium, each time in a new
// tab, and reports its size, raw and gzipped, and the median time from
// the start of navigation to the first prompt on screen (in the
// terminal's rows, where the browser paints it next).
//
// Usage: node bench/web_page_load.js [PAGE] [LOADS]
//        (default: build-web/fraction-calculators.html, from the web preset; 20 loads)
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { pathToFileURL } = require('url');
const { launch } = require('../web/browser.js');

const page = path.resolve(process.argv[2] || path.join(__dirname, '..', 'build-web', 'fraction-calculators.html'));
const loads = Number(process.argv[3] || 20);
const prompt = 'ENTER 1st FRACTION NUMBER (p/q): =';

// Runs in the page before any of its own scripts.
function watchForPrompt(text) {
  new MutationObserver((changes, observer) => {
    const rows = document.querySelector('.xterm-rows');
    if (rows && rows.textContent.replace(/\u00a0/g, ' ').includes(text)) {
      window.firstPromptAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

(async () => {
  const bytes = fs.readFileSync(page);
  const gzipped = zlib.gzipSync(bytes, { level: 9 }).length;
  console.log(`page: ${bytes.length} bytes (${(bytes.length / 1024).toFixed(1)} KiB), ` +
    `gzipped ${gzipped} bytes (${(gzipped / 1024).toFixed(1)} KiB)`);
  const browser = await launch();
  const times = [];
  try {
    for (let i = 0; i < loads; i++) {
      const tab = await browser.newPage();
      await tab.setViewport({ width: 1280, height: 900 });
      await tab.evaluateOnNewDocument(watchForPrompt, prompt);
      await tab.goto(pathToFileURL(page).href + '#fraction-multiplication');
      await tab.waitForFunction(() => window.firstPromptAt !== undefined, { timeout: 10000 });
      times.push(await tab.evaluate(() => window.firstPromptAt));
      await tab.close();
    }
  } finally {
    await browser.close();
  }
  console.log(`first prompt on screen after ${loads} loads: median ${median(times).toFixed(0)} ms ` +
    `(fastest ${Math.min(...times).toFixed(0)} ms, slowest ${Math.max(...times).toFixed(0)} ms)`);
})().catch((error) => {
  console.error(`web_page_load: ${error.message}`);
  process.exit(1);
});
