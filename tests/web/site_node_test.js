'use strict';
// The site's archive, read by Python's zipfile rather than by the code that
// wrote it: one folder named as the archive, holding exactly the site's
// files, byte for byte, each with the same time and ordinary permissions,
// in name order. The page and the site's index carry one content policy.
// Also reports how much the site weighs gzipped, as a web
// server sends it.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const zlib = require('node:zlib');

const site = process.env.FRACTION_SITE;
const zip = process.env.FRACTION_SITE_ZIP;
if (!site || !zip) throw new Error('FRACTION_SITE and FRACTION_SITE_ZIP must name the site and its archive');

const listing = `
import base64, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps([{'name': i.filename, 'time': list(i.date_time), 'mode': oct(i.external_attr >> 16),
                       'data': base64.b64encode(z.read(i)).decode()} for i in z.infolist()]))
`;

test('the archive unpacks to one folder holding the site as it is', () => {
  const entries = JSON.parse(execFileSync('python3', ['-c', listing, zip], { encoding: 'utf8' }));
  const folder = path.basename(zip, '.zip') + '/';
  const files = fs.readdirSync(site).sort();
  assert.deepEqual(entries.map((e) => e.name), [folder, ...files.map((name) => folder + name)]);
  assert.deepEqual(new Set(entries.map((e) => JSON.stringify(e.time))).size, 1);
  assert.deepEqual(entries.map((e) => e.mode), ['0o40755', ...files.map(() => '0o100644')]);
  for (const { name, data } of entries.slice(1)) {
    assert.ok(Buffer.from(data, 'base64').equals(fs.readFileSync(path.join(site, name.slice(folder.length)))), name);
  }
});

test('the page and the site carry the same content policy', () => {
  const policy = (file) => fs.readFileSync(file, 'utf8').match(/<meta http-equiv="Content-Security-Policy" content="([^"]+)">/)?.[1];
  const page = policy(process.env.FRACTION_PAGE);
  assert.match(page, /^default-src 'none'; script-src 'sha256-/);
  assert.equal(policy(path.join(site, 'index.html')), page);
});

test('the site\'s size, gzipped', (t) => {
  let total = 0;
  for (const name of fs.readdirSync(site).sort()) {
    const gzipped = zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length;
    t.diagnostic(`${name}: ${gzipped} bytes gzipped`);
    total += gzipped;
  }
  t.diagnostic(`the site: ${total} bytes gzipped`);
});
