'use strict';
// The page, all of it in one file, stays small enough for a slow phone
// connection: at most 160 kB once gzipped, as a web server sends it.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { test } = require('node:test');
const zlib = require('node:zlib');

test('the page is at most 160 kB gzipped', () => {
  const gzipped = zlib.gzipSync(fs.readFileSync(process.env.FRACTION_PAGE), { level: 9 }).length;
  assert.ok(gzipped <= 160000, `${gzipped} bytes gzipped`);
});
