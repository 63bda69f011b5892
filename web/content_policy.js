'use strict';
// A content security policy for a finished page, as a <meta> element put
// before its first script or style: the page's own inline scripts and
// styles, each by the hash of its text, WebAssembly compiled from bytes,
// and otherwise nothing but files beside the page (its manifest, icons and
// service worker). Computed from the HTML as it is written, so that every
// inline element the page ends up with is covered, whatever made it.
//
// node content_policy.js IN OUT
//
// Every <script> element is hashed, whatever its type: the programs' code
// waits in elements of type text/plain and runs as a script of the same
// text once it is picked (program_loader.mjs), which its hash allows.
const crypto = require('crypto');
const fs = require('fs');

const hashOf = (text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;

function inlineTexts(html, tag) {
  const texts = [];
  const element = new RegExp(`<${tag}(\\s[^>]*)?>([\\s\\S]*?)</${tag}`, 'gi');
  for (const [, attributes = '', text] of html.matchAll(element)) {
    if (tag === 'script' && /\ssrc\s*=/i.test(attributes)) throw new Error('a script from a file would need its own source in the policy');
    texts.push(text);
  }
  return [...new Set(texts)];
}

// The terminal fills the style elements it makes with rules of its own
// measure; terminal_styles.mjs moves those rules into constructed style
// sheets, which a policy does not govern, and leaves the elements empty.
const emptyStyle = hashOf('');

function policyFor(html) {
  const scripts = inlineTexts(html, 'script').map(hashOf);
  const styles = [...inlineTexts(html, 'style').map(hashOf), emptyStyle];
  return [
    "default-src 'none'",
    `script-src ${scripts.join(' ')} 'wasm-unsafe-eval'`,
    `style-src ${[...new Set(styles)].join(' ')}`,
    // The icon in the page itself is a data: address; the site's are beside it.
    "img-src 'self' data:",
    "manifest-src 'self'",
    "worker-src 'self'",
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');
}

function withContentPolicy(html) {
  if (/http-equiv\s*=\s*["']?content-security-policy/i.test(html)) throw new Error('the page has a policy already');
  const first = html.search(/<(script|style|link)[\s>]/i);
  const charset = html.search(/<meta charset[^>]*>/i);
  if (charset < 0 || (first >= 0 && charset > first)) throw new Error('no <meta charset> before the first script, style or link');
  const at = html.indexOf('>', charset) + 1;
  const meta = `\n<meta http-equiv="Content-Security-Policy" content="${policyFor(html)}">`;
  return html.slice(0, at) + meta + html.slice(at);
}

if (require.main === module) {
  const [input, output] = process.argv.slice(2);
  fs.writeFileSync(output + '.new', withContentPolicy(fs.readFileSync(input, 'utf8')));
  fs.renameSync(output + '.new', output);
}

module.exports = { withContentPolicy, policyFor };
