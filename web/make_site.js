'use strict';
// Writes the page as a site, a folder for any static web server, at its
// root or in a folder of its own, since every address in it is relative:
// the page as index.html, with its manifest, icons and service worker
// beside it, and the same folder as one reproducible .zip.
//
// node make_site.js SITE ZIP VERSION SECONDS PAGE BACKGROUND WORKER ICON_SVG ICON...
//
// PAGE is the page before its content policy, BACKGROUND its background
// colour, WORKER the service worker with its version and files to fill
// in, SECONDS the time every entry of the .zip carries. Each ICON is
// SIZE=PNG, or maskable-SIZE=PNG for the one drawn to the edges; the site
// names it icon-SIZE.png or icon-maskable-SIZE.png.
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { withContentPolicy } = require('./content_policy.js');
const { zipFolder } = require('./zip_folder.js');

const [site, zip, version, seconds, pageFile, background, worker, svg, ...pngs] = process.argv.slice(2);
const read = (file) => fs.readFileSync(file, 'utf8');

const svgName = path.basename(svg);
const icons = pngs.map((icon) => {
  const found = icon.match(/^(maskable-)?(\d+)=(.+)$/);
  if (!found) throw new Error(`${icon}: not SIZE=PNG or maskable-SIZE=PNG`);
  const [, maskable, size, file] = found;
  return { file, name: `icon-${maskable || ''}${size}.png`, sizes: `${size}x${size}`, purpose: maskable ? 'maskable' : 'any' };
});
const touchIcon = icons.find((icon) => icon.purpose === 'maskable');
if (!touchIcon) throw new Error('no icon drawn to the edges');

const manifest = {
  name: 'Fraction calculators',
  short_name: 'Fractions',
  description: 'Multiply or divide two fractions in a terminal, and see the result in lowest terms; works offline.',
  lang: 'en',
  dir: 'ltr',
  id: './',
  start_url: './',
  scope: './',
  display: 'standalone',
  theme_color: background,
  background_color: background,
  icons: [
    ...icons.map(({ name, sizes, purpose }) => ({ src: name, sizes, type: 'image/png', purpose })),
    { src: svgName, sizes: 'any', type: 'image/svg+xml', purpose: 'any' },
  ],
  shortcuts: [
    { name: 'Multiply two fractions', short_name: 'Multiply', url: './#fraction-multiplication' },
    { name: 'Divide two fractions', short_name: 'Divide', url: './#fraction-division' },
  ],
};

// The page finds its manifest and icons beside it; iOS takes its home
// screen's icon from the touch icon, which it wants without transparency.
const links = [
  '<link rel="manifest" href="manifest.webmanifest">',
  `<link rel="icon" href="${svgName}" type="image/svg+xml">`,
  `<link rel="apple-touch-icon" href="${touchIcon.name}">`,
  `<meta name="theme-color" content="${manifest.theme_color}">`,
].join('\n');
const template = read(pageFile);
const title = template.indexOf('</title>');
if (title < 0) throw new Error(`${pageFile}: no </title>`);
const at = title + '</title>'.length;
const page = withContentPolicy(template.slice(0, at) + '\n' + links + template.slice(at));

const files = new Map([
  ['index.html', Buffer.from(page)],
  ['manifest.webmanifest', Buffer.from(JSON.stringify(manifest, null, 2) + '\n')],
  [svgName, fs.readFileSync(svg)],
  ...icons.map(({ file, name }) => [name, fs.readFileSync(file)]),
]);

// The worker's store is named for the release and for every other file's
// name and content, so that any change makes a new store.
const digest = crypto.createHash('sha256');
for (const name of [...files.keys()].sort()) digest.update(`${name}\0${files.get(name).length}\0`).update(files.get(name));
const workerCode = read(worker)
  .replace("'@VERSION@'", JSON.stringify(`${version} ${digest.digest('hex').slice(0, 16)}`))
  .replace('@FILES@', JSON.stringify([...files.keys()].sort()));
if (/@(VERSION|FILES)@/.test(workerCode)) throw new Error(`${worker}: a name left to fill in`);
files.set('service-worker.js', Buffer.from(workerCode));

fs.rmSync(site, { recursive: true, force: true });
fs.mkdirSync(site, { recursive: true });
for (const [name, bytes] of files) fs.writeFileSync(path.join(site, name), bytes);
fs.writeFileSync(zip + '.new', zipFolder(path.basename(zip, '.zip'), files, Number(seconds)));
fs.renameSync(zip + '.new', zip);
