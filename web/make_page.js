'use strict';
// Writes the page as one file: the template with the styles, the
// terminal's notice and every script inlined, so that it opens from disk
// or any static server with nothing else beside it.
//
// node make_page.js OUT TEMPLATE PAGE_CSS PAGE_JS TERMINAL_DIR PROGRAM.js...
//
// PAGE_JS is the page's own modules that start something (the page's
// entry points), as one list separated by semicolons (the form a CMake
// list takes). Each names what it imports, and the bundler brings all of
// it into one script, in the order the imports say.
const fs = require('fs');
const path = require('path');
const esbuild = require('esbuild');

const [out, template, pageCss, pageJs, terminalDir, ...programs] = process.argv.slice(2);
const read = (file) => fs.readFileSync(file, 'utf8');

// Inside a script element only "</script" can end it early; "<\/" means
// the same in every place a script can hold it (strings, regular expressions).
function scriptElement(code, attributes = '') {
  return `<script${attributes}>\n` + code.replace(/<\/(script)/gi, '<\\/$1') + '\n</script>';
}

// A program as two elements the browser leaves alone until
// program_loader.js reads them: its code, with the embedded WebAssembly
// taken out, and that WebAssembly in base64.
const wasmUrl = /(wasmBinaryFile=")data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)"/g;
function programElements(file) {
  const name = path.basename(file, '.js');
  const code = read(file);
  const found = [...code.matchAll(wasmUrl)];
  if (found.length !== 1) throw new Error(`${file}: not one embedded WebAssembly module but ${found.length}`);
  const [whole, assignment, base64] = found[0];
  return [
    scriptElement(code.replace(whole, `${assignment}data:application/octet-stream;base64,"`),
      ` type="text/plain" data-program-code="${name}"`),
    `<script type="text/plain" data-program-wasm="${name}">\n${base64}\n</script>`,
  ];
}

// The page's own modules as one script. The bundler leaves out the
// comments and the blanks between tokens, a good part of the modules' size
// (the page has a limit), keeps every name as written, and writes what is
// not ASCII as escapes.
function pageScript(entries) {
  const webDir = path.dirname(path.resolve(entries[0]));
  const result = esbuild.buildSync({
    stdin: {
      contents: entries.map((file) => `import ${JSON.stringify('./' + path.relative(webDir, path.resolve(file)))};`).join('\n'),
      resolveDir: webDir,
      sourcefile: 'page',
    },
    absWorkingDir: webDir,
    bundle: true,
    write: false,
    format: 'iife',
    target: 'es2022',
    charset: 'ascii',
    legalComments: 'none',
    minifyWhitespace: true,
    minifySyntax: true,
    logLevel: 'error',
  });
  return result.outputFiles[0].text;
}

// A page of ASCII alone is decoded by a browser several times faster than
// one with other characters in it, and the terminal's are the page's only
// ones: all of them in its string literals (its character set tables), where
// a \u escape is the same character.
const asciiOnly = (code) => code.replace(/[^\x00-\x7f]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);

// The terminal's source map is not shipped, and a reference to it would
// only send a browser's developer tools looking.
const terminal = asciiOnly(read(path.join(terminalDir, 'lib', 'xterm.js')).replace(/\n\/\/# sourceMappingURL=.*\s*$/, '\n'));
const notice = read(path.join(terminalDir, 'LICENSE'));
if (notice.includes('--')) throw new Error('the terminal notice cannot be carried in an HTML comment');

const parts = {
  '<!-- @TERMINAL_NOTICE@ -->': '<!--\nThe terminal is xterm.js (@xterm/xterm), inlined below under the MIT licence:\n\n' + notice.trim() + '\n-->',
  '/* @STYLE@ */': read(path.join(terminalDir, 'css', 'xterm.css')) + '\n' + read(pageCss),
  // The benchmark's floor page keeps the terminal's element alone.
  '<!-- @SCRIPTS@ -->': [scriptElement(terminal, ' data-part="terminal"'), ...programs.flatMap(programElements),
    // One element for all of the page's own scripts: each element is a
    // pause of the parser and a compile of its own before the first prompt.
    scriptElement(pageScript(pageJs.split(';')))].join('\n'),
};
let page = read(template);
for (const [marker, content] of Object.entries(parts)) {
  if (!page.includes(marker)) throw new Error(`${template}: no ${marker}`);
  page = page.split(marker).join(content);
}
fs.writeFileSync(out + '.new', page);
fs.renameSync(out + '.new', out);
