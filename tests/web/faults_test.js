'use strict';
// What makes every page test fail, shown to work in each engine: a page
// that raises an error, rejects a promise and asks the network for a
// script, an image and a fetch has all of it reported by faults().
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { pathToFileURL } = require('node:url');
const { engine, theBrowser } = require('./harness.js');

// Nothing listens on the discard port, so no request is answered.
const away = 'http://127.0.0.1:9';
const faulty = `<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><title>faults</title>
<script src="${away}/script.js"></script></head><body>
<img alt="" src="${away}/image.png">
<script>
setTimeout(() => { throw new Error('thrown by the page'); });
Promise.reject(new Error('rejected by the page'));
fetch('${away}/fetched').catch(() => {});
</script></body></html>`;

test(`a page error and every request to the network are reported in ${engine}`, { timeout: 60000 }, async (t) => {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'fraction-faults-'));
  t.after(() => fs.rmSync(directory, { recursive: true, force: true }));
  const file = path.join(directory, 'faulty.html');
  fs.writeFileSync(file, faulty);
  const page = await (await theBrowser()).newPage();
  await page.goto(pathToFileURL(file).href);
  let faults;
  for (const until = Date.now() + 10000; Date.now() < until;) {
    faults = await page.faults();
    if (faults.errors.length >= 2 && faults.requests.length >= 3) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  // WebKit keeps the message of an error thrown in a file: page from the
  // page itself.
  const thrown = engine === 'webkit' ? 'Script error.' : 'thrown by the page';
  assert.ok(faults.errors.some((e) => e.includes(thrown)), `errors: ${faults.errors}`);
  assert.ok(faults.errors.some((e) => e.includes('rejected by the page')), `errors: ${faults.errors}`);
  for (const name of ['script.js', 'image.png', 'fetched']) {
    assert.ok(faults.requests.includes(`${away}/${name}`), `requests: ${faults.requests}`);
  }
  await page.close();
});
