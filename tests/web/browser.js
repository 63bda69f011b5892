'use strict';
// The page's tests and its benchmark in three browser engines, each the
// system's own build, started so that it makes no connection of its own:
// Chromium and Firefox driven by puppeteer (Firefox over WebDriver BiDi),
// WebKitGTK's MiniBrowser through its WebDriver, under an X server of its
// own. FRACTION_BROWSER picks the engine (chromium, the default; firefox;
// webkit).
//
// Every engine hands out pages with the same small part of puppeteer's
// Page: goto, url, evaluate, waitForFunction, $eval, keyboard
// (press, type, down, up), mouse (click), click, focus, setViewport, close;
// Chromium's and Firefox's are puppeteer's own, so they have all the rest.
// Each page also has faults(): the errors the page raised and the requests
// it made to anything but file: and data:, recorded from inside the page,
// since WebKit's driver reports neither.
const { spawn } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const { fileURLToPath, pathToFileURL } = require('url');

const engines = ['chromium', 'firefox', 'webkit'];

function engineName() {
  const name = process.env.FRACTION_BROWSER || 'chromium';
  if (!engines.includes(name)) throw new Error(`FRACTION_BROWSER=${name}: not one of ${engines.join(', ')}`);
  return name;
}

function onPath(names, variable) {
  if (process.env[variable]) return process.env[variable];
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error(`no ${names[0]} on PATH (or set ${variable})`);
}

// The browser that WebKitGTK's own package ships for automation.
function findMiniBrowser() {
  if (process.env.MINIBROWSER) return process.env.MINIBROWSER;
  const found = ['/usr/lib', '/usr/libexec'].flatMap((dir) => {
    let entries = [];
    try { entries = fs.readdirSync(dir); } catch {}
    return ['', ...entries].map((triplet) => path.join(dir, triplet, 'webkit2gtk-4.1', 'MiniBrowser'));
  }).find((candidate) => fs.existsSync(candidate));
  if (!found) throw new Error('no MiniBrowser of webkit2gtk-4.1 (or set MINIBROWSER)');
  return found;
}

// Runs in every page before its own scripts. What it records stays in the
// page, under a name no page code uses.
function recordFaults() {
  if (window.__fractionFaults) return;
  const faults = { errors: [], requests: [] };
  Object.defineProperty(window, '__fractionFaults', { value: faults });
  const local = (url) => /^(file|data|about|blob):/.test(url);
  // WebKit tells a file: page no more of its own errors than "Script error.".
  window.addEventListener('error', (e) => {
    const stack = e.error?.stack;
    faults.errors.push(`${e.message} (${e.filename}:${e.lineno})${stack ? '\n' + stack : ''}`);
  });
  // WebKit's stacks leave out the message.
  window.addEventListener('unhandledrejection', (e) => {
    const stack = e.reason?.stack;
    faults.errors.push(`unhandled rejection: ${e.reason}${stack ? '\n' + stack : ''}`);
  });
  const consoleError = console.error;
  console.error = function (...args) {
    faults.errors.push(`console.error: ${args.map(String).join(' ')}`);
    return consoleError.apply(this, args);
  };
  // A request the content security policy stopped (WebKit's copy of the
  // page carries one) and one that went out (resource timing).
  document.addEventListener('securitypolicyviolation', (e) => {
    if (!local(e.blockedURI)) faults.requests.push(e.blockedURI);
  });
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (!local(entry.name)) faults.requests.push(entry.name);
  }).observe({ type: 'resource', buffered: true });
}

async function readFaults(evaluate) {
  try {
    return await evaluate(() => {
      const f = window.__fractionFaults;
      return f ? { errors: [...f.errors], requests: [...f.requests] } : { errors: [], requests: [] };
    });
  } catch (error) {
    return { errors: [`the page could not be read: ${error.message}`], requests: [] };
  }
}

function profileDirectory() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'fraction-web-'));
}

// The page as Firefox and WebKit load it: a copy, beside none of the
// original's neighbours, with the recorder and a content security policy
// that lets nothing but the file's own inline code and data: URLs load, so
// that a request to the network is stopped and reported. Neither engine
// tells its driver of a request from a file: page, nor records one that
// failed among its resource timings.
const policy = "default-src 'none'; script-src 'unsafe-inline' 'unsafe-eval' 'wasm-unsafe-eval' data:; " +
  "style-src 'unsafe-inline' data:; img-src data:; font-src data:; media-src data:; connect-src data:";
function instrumentedCopy(file, directory) {
  const html = fs.readFileSync(file, 'utf8');
  const head = html.search(/<head[^>]*>/i);
  if (head < 0) throw new Error(`${file}: no <head>`);
  const at = html.indexOf('>', head) + 1;
  const added = `\n<meta http-equiv="Content-Security-Policy" content="${policy}">\n` +
    `<script>(${recordFaults})();</script>\n`;
  const copy = path.join(directory, path.basename(file));
  fs.writeFileSync(copy, html.slice(0, at) + added + html.slice(at));
  return copy;
}

// Each file's copy, made again when the file changes.
function pageCopies(directory) {
  const copies = new Map();
  return (file) => {
    const stamp = fs.statSync(file).mtimeMs;
    const known = copies.get(file);
    if (known && known.stamp === stamp) return known.copy;
    const copy = instrumentedCopy(file, fs.mkdtempSync(path.join(directory, 'page-')));
    copies.set(file, { stamp, copy });
    return copy;
  };
}

// A file: address as the engine is to load it: its copy, with the same hash.
function copiedUrl(url, copyOf) {
  const target = new URL(url);
  if (target.protocol !== 'file:') return url;
  const hash = target.hash;
  target.hash = '';
  return pathToFileURL(copyOf(fileURLToPath(target))).href + hash;
}

// Chromium's and Firefox's pages: puppeteer's, with the recorder and
// faults() added, and the engine's own reports of errors and requests.
function withFaults(page) {
  const seen = { errors: [], requests: [] };
  page.on('pageerror', (error) => seen.errors.push(error.stack || String(error)));
  page.on('request', (request) => {
    if (!/^(file|data|about|blob):/.test(request.url())) seen.requests.push(request.url());
  });
  page.faults = async () => {
    const inside = await readFaults(page.evaluate.bind(page));
    return { errors: [...seen.errors, ...inside.errors], requests: [...new Set([...seen.requests, ...inside.requests])] };
  };
  return page;
}

// Chromium runs the recorder before each document's own scripts; Firefox
// loads each file: page as its copy, which carries the recorder.
function addPageHooks(browser, copyOf = null) {
  const newPage = browser.newPage.bind(browser);
  browser.newPage = async () => {
    const page = withFaults(await newPage());
    if (copyOf) {
      const goto = page.goto.bind(page);
      page.goto = (url, options) => goto(copiedUrl(url, copyOf), options);
    } else {
      await page.evaluateOnNewDocument(recordFaults);
    }
    return page;
  };
}

function removeWhenClosed(browser, directory) {
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try { await close(); } finally { fs.rmSync(directory, { recursive: true, force: true }); }
  };
}

async function launchChromium() {
  const puppeteer = require('puppeteer-core');
  const profile = profileDirectory();
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: onPath(['chromium', 'chromium-browser', 'google-chrome'], 'CHROMIUM'),
    args, headless: true, timeout: 30000,
  });
  removeWhenClosed(browser, profile);
  addPageHooks(browser);
  browser.engine = 'chromium';
  return browser;
}

async function launchFirefox() {
  const puppeteer = require('puppeteer-core');
  const profile = profileDirectory();
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: onPath(['firefox-esr', 'firefox'], 'FIREFOX'),
    headless: true, timeout: 60000, userDataDir: profile,
    // Nothing of its own over the network: no updates, telemetry,
    // captive-portal or connectivity checks, safe-browsing lists.
    extraPrefsFirefox: {
      'network.proxy.type': 1,
      'network.proxy.http': '127.0.0.1', 'network.proxy.http_port': 9,
      'network.proxy.ssl': '127.0.0.1', 'network.proxy.ssl_port': 9,
      'network.proxy.allow_hijacking_localhost': false,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
      'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false,
      'app.update.enabled': false,
      'datareporting.policy.dataSubmissionEnabled': false,
      'toolkit.telemetry.enabled': false,
    },
  });
  removeWhenClosed(browser, profile);
  addPageHooks(browser, pageCopies(profile));
  browser.engine = 'firefox';
  return browser;
}

// ---- WebKitGTK: its WebDriver, through selenium ----

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function stop(child) {
  if (child && child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
}

// An X server of its own, on the first free display, which it names.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn(onPath(['Xvfb'], 'XVFB'), ['-displayfd', '3', '-screen', '0', '1920x1200x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let out = '';
    const timer = setTimeout(() => { stop(xvfb); reject(new Error('Xvfb named no display in 20 s')); }, 20000);
    xvfb.on('error', (error) => { clearTimeout(timer); reject(error); });
    xvfb.on('exit', (code) => { clearTimeout(timer); reject(new Error(`Xvfb ended with status ${code}`)); });
    xvfb.stdio[3].on('data', (chunk) => {
      out += chunk;
      if (out.includes('\n')) {
        clearTimeout(timer);
        xvfb.removeAllListeners('exit');
        resolve({ xvfb, display: ':' + out.trim() });
      }
    });
  });
}

async function waitForPort(port, child, within) {
  for (const until = Date.now() + within; Date.now() < until;) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver ended with status ${child.exitCode}`);
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.destroy(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (open) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`WebKitWebDriver did not listen on port ${port}`);
}

const webdriverKeys = () => require('selenium-webdriver').Key;
function keyOf(name) {
  const Key = webdriverKeys();
  const named = {
    Backspace: Key.BACK_SPACE, Enter: Key.ENTER, Tab: Key.TAB, Escape: Key.ESCAPE, Delete: Key.DELETE,
    ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT, ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN,
    Home: Key.HOME, End: Key.END, PageUp: Key.PAGE_UP, PageDown: Key.PAGE_DOWN, Insert: Key.INSERT,
    Control: Key.CONTROL, Shift: Key.SHIFT, Alt: Key.ALT, Meta: Key.META, Space: ' ',
    '\n': Key.ENTER, '\r': Key.ENTER, '\t': Key.TAB,
  };
  if (Object.hasOwn(named, name)) return named[name];
  if (/^F([1-9]|1[0-2])$/.test(name)) return Key[name];
  if (/^Key[A-Z]$/.test(name)) return name.slice(3).toLowerCase();
  if (/^Digit[0-9]$/.test(name)) return name.slice(5);
  if ([...name].length === 1) return name;
  throw new Error(`no WebDriver key for ${name}`);
}

// A function (its source) and its arguments, run in the page; what it
// returns or resolves to comes back (as JSON does). The source is part of
// the script the driver runs, never given to eval, which the page's
// content policy forbids.
const scriptCalling = (source) => 'const done = arguments[arguments.length - 1];' +
  'const args = Array.prototype.slice.call(arguments, 0, -1);' +
  `Promise.resolve().then(() => (${source}).apply(null, args)).then(` +
  '(value) => done({ value: value === undefined ? null : value }),' +
  '(e) => done({ error: (e && e.stack) || String(e) }));';

class WebKitPage {
  constructor(browser, driver, handle) {
    this.browser = browser;
    this.driver = driver;
    this.handle = handle;
    this.keyboard = {
      press: async (key) => { await this._actions((a) => a.keyDown(keyOf(key)).keyUp(keyOf(key))); },
      down: async (key) => { await this._actions((a) => a.keyDown(keyOf(key))); },
      up: async (key) => { await this._actions((a) => a.keyUp(keyOf(key))); },
      type: async (text) => {
        for (const ch of text) await this._actions((a) => a.sendKeys(keyOf(ch)));
      },
    };
    // A click (count of 2 for a double click) at a point of the viewport.
    this.mouse = {
      click: async (x, y, { count = 1 } = {}) => {
        const { Origin } = require('selenium-webdriver/lib/input');
        await this._actions((a) => {
          a.move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT });
          for (let i = 0; i < count; i++) a.click();
          return a;
        });
      },
    };
  }

  async _use() { await this.browser._switchTo(this.handle); }

  async _actions(build) {
    await this._use();
    await build(this.driver.actions()).perform();
  }

  async goto(url) {
    await this._use();
    await this.driver.get(copiedUrl(url, this.browser.copyOf));
    this.lastUrl = await this.driver.getCurrentUrl();
  }

  url() { return this.lastUrl ?? 'about:blank'; }

  async evaluate(fn, ...args) {
    return this._call(typeof fn === 'function' ? fn.toString() : `() => (${fn})`, args);
  }

  async _call(source, args) {
    await this._use();
    const answer = await this.driver.executeAsyncScript(scriptCalling(source), ...args);
    this.lastUrl = await this.driver.getCurrentUrl();
    if (answer && 'error' in answer) throw new Error(`in the page: ${answer.error}`);
    return answer?.value ?? undefined;
  }

  async $eval(selector, fn, ...args) {
    return this._call(`(selector, ...rest) => {
      const element = document.querySelector(selector);
      if (!element) throw new Error('no element matches ' + selector);
      return (${fn})(element, ...rest);
    }`, [selector, ...args]);
  }

  async waitForFunction(fn, options = {}, ...args) {
    const timeout = options.timeout ?? 30000;
    const every = typeof options.polling === 'number' ? options.polling : 50;
    const until = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, ...args);
      if (value) return value;
      if (Date.now() > until) throw new Error(`waitForFunction: not true after ${timeout} ms: ${fn}`);
      await new Promise((r) => setTimeout(r, every));
    }
  }

  async click(selector) {
    await this._use();
    const { By } = require('selenium-webdriver');
    await this.driver.findElement(By.css(selector)).click();
  }

  async focus(selector) {
    await this.$eval(selector, (element) => { element.focus(); });
  }

  // The viewport, not the window: the window is grown by what the
  // browser's own bars take.
  async setViewport({ width, height }) {
    await this._use();
    const window = this.driver.manage().window();
    for (let attempt = 0; attempt < 3; attempt++) {
      const inner = await this.evaluate(() => [innerWidth, innerHeight]);
      if (inner[0] === width && inner[1] === height) return;
      const outer = await window.getRect();
      await window.setRect({ width: outer.width + width - inner[0], height: outer.height + height - inner[1] });
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  async faults() {
    await this._use();
    return readFaults((fn) => this.evaluate(fn));
  }

  async close() {
    if (this.closed) return;
    this.closed = true;
    await this.browser._closePage(this.handle);
  }
}

class WebKitBrowser {
  constructor(driver, firstHandle, directory) {
    this.engine = 'webkit';
    this.driver = driver;
    this.blank = firstHandle;
    this.directory = directory;
    this.current = firstHandle;
    this.copyOf = pageCopies(directory);
  }

  async _switchTo(handle) {
    if (this.current === handle) return;
    await this.driver.switchTo().window(handle);
    this.current = handle;
  }

  async newPage() {
    await this._switchTo(this.blank);
    await this.driver.switchTo().newWindow('window');
    this.current = await this.driver.getWindowHandle();
    return new WebKitPage(this, this.driver, this.current);
  }

  async _closePage(handle) {
    await this._switchTo(handle);
    await this.driver.close();
    this.current = null;
    await this._switchTo(this.blank);
  }

  async version() { return (await this.driver.getCapabilities()).get('browserVersion'); }
}

async function launchWebKit() {
  const { Builder } = require('selenium-webdriver');
  const directory = profileDirectory();
  const started = [];
  const cleanUp = async () => { for (const child of started.reverse()) stop(child); };
  try {
    const { xvfb, display } = await startXvfb();
    started.push(xvfb);
    const port = await freePort();
    const driverProcess = spawn(onPath(['WebKitWebDriver'], 'WEBKIT_WEBDRIVER'), [`--port=${port}`],
      { stdio: 'ignore', env: { ...process.env, DISPLAY: display, XDG_RUNTIME_DIR: directory, HOME: directory } });
    started.push(driverProcess);
    await waitForPort(port, driverProcess, 20000);
    const driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: findMiniBrowser(), args: ['--automation'] },
    }).build();
    await driver.manage().setTimeouts({ script: 30000, pageLoad: 30000 });
    const browser = new WebKitBrowser(driver, await driver.getWindowHandle(), directory);
    browser.close = async () => {
      try { await driver.quit(); } catch {} finally {
        await cleanUp();
        fs.rmSync(directory, { recursive: true, force: true });
      }
    };
    return browser;
  } catch (error) {
    await cleanUp();
    fs.rmSync(directory, { recursive: true, force: true });
    throw error;
  }
}

// The fonts a fresh desktop has, and no more: those of fonts-dejavu-core,
// the one font package every Debian desktop installs, whatever else this
// machine carries. Every browser started from here sees only them
// (FONTCONFIG_FILE, which its processes inherit), so that a test passes
// for the fonts a user has, not for those some other package pulled in.
// FRACTION_SYSTEM_FONTS=1 leaves the machine's own fonts.
const minimalFontPackage = 'fonts-dejavu-core';
let fontConfig = null;
function useMinimalFonts() {
  if (process.env.FRACTION_SYSTEM_FONTS === '1') return;
  if (!fontConfig) {
    const listed = require('child_process').spawnSync('dpkg-query', ['-L', minimalFontPackage], { encoding: 'utf8' });
    const files = (listed.stdout || '').split('\n').filter((file) => /\.(ttf|otf)$/.test(file));
    if (listed.status !== 0 || !files.length) {
      throw new Error(`no fonts of ${minimalFontPackage} (install it, or set FRACTION_SYSTEM_FONTS=1)`);
    }
    const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'fraction-fonts-'));
    const fonts = path.join(directory, 'fonts');
    fs.mkdirSync(fonts);
    for (const file of files) fs.symlinkSync(file, path.join(fonts, path.basename(file)));
    // The system's rules (aliases, rendering) stay; only its font folders go.
    fontConfig = path.join(directory, 'fonts.conf');
    fs.writeFileSync(fontConfig, `<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>${fonts}</dir>
  <cachedir>${path.join(directory, 'cache')}</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
`);
    process.on('exit', () => fs.rmSync(directory, { recursive: true, force: true }));
  }
  process.env.FONTCONFIG_FILE = fontConfig;
}

// A browser of the engine asked for, with a new empty profile, removed
// when the browser is closed, seeing only a fresh desktop's fonts.
async function launch(engine = engineName()) {
  useMinimalFonts();
  if (engine === 'chromium') return launchChromium();
  if (engine === 'firefox') return launchFirefox();
  return launchWebKit();
}

module.exports = { launch, engineName, engines };
