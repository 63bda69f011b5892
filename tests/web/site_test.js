'use strict';
// The page as a site on a web server, in a folder of the server's as a
// school would put it: installable, working with the network gone after
// one visit, updated in place without disturbing a run, and refusing any
// request to another origin. Each test has a server, and so an origin, of
// its own: a service worker and its store belong to the origin.
//
// The server puts a recorder into every page it serves, before the page's
// content policy, which it is then not under: what the policy refused,
// the errors raised and every request to another origin. WebKit's driver
// runs nothing in a page before the page's own scripts, and this works in
// every engine alike.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');
const { onlyIn, theBrowser, within, open, run, expectScreen, settled } = require('./harness.js');
const { texts, prompt1, prompt2 } = require('./transcripts.js');
const { SiteServer } = require('./site_server.js');

const siteFolder = process.env.FRACTION_SITE;
if (!siteFolder) throw new Error('FRACTION_SITE must name the site to test');
const under = '/school/fractions/';

function recorder() {
  const seen = { violations: [], errors: [], away: [] };
  Object.defineProperty(window, '__siteSeen', { value: seen });
  document.addEventListener('securitypolicyviolation', (e) => seen.violations.push(`${e.effectiveDirective} ${e.blockedURI}`));
  window.addEventListener('error', (e) => seen.errors.push(`${e.message} (${e.filename}:${e.lineno})`));
  window.addEventListener('unhandledrejection', (e) => seen.errors.push(`unhandled rejection: ${e.reason}`));
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (new URL(entry.name).origin !== location.origin) seen.away.push(entry.name);
  }).observe({ type: 'resource', buffered: true });
}

// A copy of the files with the recorder in the page, in a folder of its own.
function siteCopy(t, files = fs.readdirSync(siteFolder).map((name) => path.join(siteFolder, name)), page = 'index.html') {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'fraction-site-'));
  t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
  for (const file of files) fs.copyFileSync(file, path.join(folder, path.basename(file)));
  const index = path.join(folder, page);
  const html = fs.readFileSync(index, 'utf8');
  const charset = html.indexOf('<meta charset="utf-8">');
  assert.ok(charset >= 0 && charset < html.indexOf('Content-Security-Policy'));
  const at = charset + '<meta charset="utf-8">'.length;
  fs.writeFileSync(index, html.slice(0, at) + `\n<script>(${recorder})();</script>` + html.slice(at));
  return folder;
}

// Version B of a site: its page says something else, and its worker's
// store is named for it, as a new build's would be.
function nextVersion(t, folder) {
  const next = siteCopy(t);
  const index = path.join(next, 'index.html');
  const html = fs.readFileSync(index, 'utf8');
  const changed = html.replace('Pick a program above.', 'Pick one of the two programs above.');
  assert.notEqual(changed, html);
  fs.writeFileSync(index, changed);
  const worker = path.join(next, 'service-worker.js');
  const code = fs.readFileSync(worker, 'utf8');
  const renamed = code.replace(/(const store = storesHere \+ ")([^"]+)"/, '$1$2 B"');
  assert.notEqual(renamed, code);
  fs.writeFileSync(worker, renamed);
  assert.equal(fs.readFileSync(path.join(folder, 'service-worker.js'), 'utf8'), code);
  return next;
}

async function serving(t, folder) {
  const server = new SiteServer(under);
  server.serve(folder);
  await server.start();
  t.after(() => server.stop());
  return server;
}

// A page of the browser's, at the address, closed with its test, which
// fails if the page raised an error or a policy violation, or asked
// another origin for anything.
async function visit(t, url) {
  const page = await (await theBrowser()).newPage();
  t.after(async () => {
    const seen = await page.evaluate(() => window.__siteSeen).catch((e) => ({ errors: [String(e)] }));
    await page.close();
    assert.deepEqual(seen, { violations: [], errors: [], away: [] });
  });
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(url);
  await page.waitForFunction(() => document.readyState === 'complete', within);
  return page;
}

// The stores of the origin once its worker has settled: one worker,
// active, controlling the page, with nothing installing or waiting.
async function settledStores(page) {
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return Boolean(registration?.active?.state === 'activated' && !registration.installing &&
      !registration.waiting && navigator.serviceWorker.controller);
  }, { timeout: 20000 });
  return page.evaluate(() => caches.keys());
}

// The one store left once the worker has replaced the given one.
async function replacedStore(page, old) {
  await page.waitForFunction(async (name) => {
    const names = await caches.keys();
    return names.length === 1 && names[0] !== name && navigator.serviceWorker.controller;
  }, { timeout: 20000 }, old);
  return settledStores(page);
}

async function storedFiles(page, store) {
  return page.evaluate(async (name) => {
    const cache = await caches.open(name);
    return (await cache.keys()).map((request) => new URL(request.url).pathname).sort();
  }, store);
}

const status = (page) => page.$eval('#status', (e) => e.textContent);

// A whole run of the program, from its heading to the end of its key wait.
async function wholeRun(page, program) {
  await page.waitForFunction(() => document.body.dataset.state !== 'choosing', within);
  const shown = texts[program];
  assert.equal(await run(page, ['2/3\n', '3/4\n']), 'waiting-for-key');
  await page.keyboard.type('q');
  await page.waitForFunction(() => document.body.dataset.state === 'ended', within);
  await expectScreen(page, [shown.heading, shown.underline, prompt1, '2/3\n', prompt2, '3/4\n',
    shown.result('2/3/3/4'), shown.farewell]);
}

test('the site installs: its manifest parses, its icons are the sizes they claim, its worker is active',
  { skip: onlyIn('chromium'), timeout: 60000 }, async (t) => {
    const server = await serving(t, siteCopy(t));
    const page = await visit(t, server.url);
    await settledStores(page);
    const session = await page.createCDPSession();
    const { errors: manifestErrors, url: manifestUrl } = await session.send('Page.getAppManifest');
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    await session.detach();
    assert.equal(manifestUrl, server.url + 'manifest.webmanifest');
    assert.deepEqual(manifestErrors, []);
    assert.deepEqual(installabilityErrors, []);
    const manifest = JSON.parse(fs.readFileSync(path.join(siteFolder, 'manifest.webmanifest'), 'utf8'));
    const drawn = await page.evaluate(async (icons) => Promise.all(icons.map(({ src }) => new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight}`);
      image.onerror = () => resolve(`${src} did not load`);
      image.src = src;
    }))), manifest.icons.filter((icon) => icon.type === 'image/png'));
    assert.deepEqual(drawn, manifest.icons.filter((icon) => icon.type === 'image/png').map((icon) => icon.sizes));
    assert.ok(manifest.icons.some((icon) => icon.purpose.split(' ').includes('maskable')));
    const scope = await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).scope);
    assert.equal(scope, server.url);
    for (const shortcut of manifest.shortcuts) {
      const shortcutPage = await visit(t, new URL(shortcut.url, server.url).href);
      await shortcutPage.waitForFunction(() => document.body.dataset.state === 'reading', within);
      assert.equal(await shortcutPage.evaluate(() => location.hash), new URL(shortcut.url, server.url).hash);
    }
  });

test('after one visit the site opens with the server gone, and both programs run as online',
  { timeout: 90000 }, async (t) => {
    const server = await serving(t, siteCopy(t));
    const first = await visit(t, server.url + '#fraction-multiplication');
    const [store] = await settledStores(first);
    // The browser keeps the worker itself.
    const files = fs.readdirSync(siteFolder).filter((name) => name !== 'service-worker.js').map((name) => under + name).sort();
    assert.deepEqual(await storedFiles(first, store), files);
    await wholeRun(first, 'fraction-multiplication');
    await server.stop();
    const asked = server.served.length;
    for (const program of ['fraction-multiplication', 'fraction-division']) {
      const offline = await visit(t, server.url + '#' + program);
      await wholeRun(offline, program);
    }
    assert.equal(server.served.length, asked);
  });

test('a new version on the server is shown by the second visit after it came, and the old store goes',
  { timeout: 90000 }, async (t) => {
    const a = siteCopy(t);
    const server = await serving(t, a);
    const [storeA] = await settledStores(await visit(t, server.url));
    server.serve(nextVersion(t, a));
    const meanwhile = await visit(t, server.url);
    const stores = await replacedStore(meanwhile, storeA);
    await meanwhile.waitForFunction(() => document.getElementById('new-version') !== null, within);
    const second = await visit(t, server.url);
    assert.match(await status(second), /^Pick one of the two programs above\./);
    assert.deepEqual(await settledStores(second), stores);
  });

test('an update found during a run leaves the run alone, and the page says a new version is ready',
  { timeout: 90000 }, async (t) => {
    const a = siteCopy(t);
    const server = await serving(t, a);
    const page = await visit(t, server.url + '#fraction-division');
    const [storeA] = await settledStores(page);
    await page.evaluate(() => { window.__sameDocument = true; });
    assert.equal(await settled(page), 'reading');
    await page.keyboard.type('2/3\n');
    assert.equal(await settled(page), 'reading');
    server.serve(nextVersion(t, a));
    await page.evaluate(async () => { await (await navigator.serviceWorker.getRegistration()).update(); });
    await replacedStore(page, storeA);
    await page.waitForFunction(() => document.getElementById('new-version') !== null, within);
    assert.match(await page.$eval('#new-version', (e) => e.textContent), /^A new version of this page is ready\./);
    assert.equal(await page.evaluate(() => window.__sameDocument), true);
    const shown = texts['fraction-division'];
    assert.equal(await run(page, ['3/4\n']), 'waiting-for-key');
    await expectScreen(page, [shown.heading, shown.underline, prompt1, '2/3\n', prompt2, '3/4\n',
      shown.result('2/3/3/4'), shown.farewell]);
    assert.match(await status(await visit(t, server.url)), /^Pick one of the two programs above\./);
  });

test('the policy refuses a request to another origin, and the page raises no violation of it',
  { timeout: 60000 }, async (t) => {
    const server = await serving(t, siteCopy(t));
    const elsewhere = await serving(t, siteCopy(t));
    const page = await visit(t, server.url + '#fraction-division');
    assert.equal(await settled(page), 'reading');
    // The rules the terminal measures and writes itself are in force: its
    // cells are laid out as blocks of the height it measured (once it has
    // drawn the prompt, which can come after the state changed).
    await page.waitForFunction(() => document.querySelector('.xterm-rows span'), within);
    assert.equal(await page.$eval('.xterm-rows span', (span) => getComputedStyle(span).display), 'inline-block');
    const target = elsewhere.url + 'manifest.webmanifest';
    const refused = await page.evaluate(async (url) => {
      const pagesOwn = window.__siteSeen.violations.length;
      const seen = [];
      document.addEventListener('securitypolicyviolation', (e) => seen.push(`${e.effectiveDirective} ${e.blockedURI}`));
      const fetched = await fetch(url).then(() => 'fetched', () => 'refused');
      const script = document.createElement('script');
      script.src = url;
      const loaded = await new Promise((resolve) => {
        script.onload = () => resolve('loaded');
        script.onerror = () => resolve('refused');
        document.head.append(script);
      });
      await new Promise((resolve) => setTimeout(resolve, 200));
      // The test's own refusals are not the page's (Chromium lists a
      // refused fetch among its resource timings, as one that failed).
      window.__siteSeen.violations.splice(pagesOwn);
      const away = window.__siteSeen.away;
      away.splice(0, away.length, ...away.filter((asked) => asked !== url));
      return { fetched, loaded, seen };
    }, target);
    assert.deepEqual(refused, { fetched: 'refused', loaded: 'refused', seen: [`connect-src ${target}`, `script-src-elem ${target}`] });
    assert.deepEqual(elsewhere.served, []);
  });

test('the page alone, from disk or on a server without the rest of the site, registers nothing',
  { timeout: 60000 }, async (t) => {
    const registered = (page) => page.evaluate(async () => {
      await new Promise((resolve) => setTimeout(resolve, 500));
      return navigator.serviceWorker ? (await navigator.serviceWorker.getRegistrations().catch(() => [])).length : 0;
    });
    assert.equal(await registered(await open(t, '#fraction-division')), 0);
    const pageFile = process.env.FRACTION_PAGE;
    const server = await serving(t, siteCopy(t, [pageFile], path.basename(pageFile)));
    const page = await visit(t, server.url + path.basename(pageFile) + '#fraction-division');
    await page.waitForFunction(() => document.body.dataset.state === 'reading', within);
    assert.equal(await registered(page), 0);
    assert.deepEqual(server.served, [under + path.basename(pageFile)]);
  });
