// Builds the register into one file that works opened from disk: the page's ES modules
// and the npm libraries they import bundled by esbuild into one classic script, and the
// style sheets, inlined into registro.html (a browser loads no module script from a
// file:// page, and the page must make no request at all).
//   node web/registro/build.mjs OUTPUT.html
import { build, transform } from 'esbuild';
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const here = path.dirname(new URL(import.meta.url).pathname);
const output = process.argv[2];
if (!output) {
  console.error('usage: node web/registro/build.mjs OUTPUT.html');
  process.exit(2);
}
const require = createRequire(import.meta.url);
const packageFile = (name, file) => path.join(path.dirname(require.resolve(`${name}/package.json`)), file);

// The licences of the libraries inside the page, at its end.
const licences = ['papaparse', 'uplot']
  .map((name) => {
    const { version } = JSON.parse(readFileSync(packageFile(name, 'package.json'), 'utf8'));
    return `${name} ${version}\n\n${readFileSync(packageFile(name, 'LICENSE'), 'utf8').trim()}`;
  })
  .join('\n\n');

const script = await build({
  entryPoints: [path.join(here, 'js/main.js')],
  bundle: true,
  format: 'iife',
  platform: 'browser',
  target: ['chrome100', 'firefox100', 'safari15'],
  minify: true,
  write: false,
  charset: 'utf8',
  legalComments: 'none',
  footer: { js: `/*! Libraries in this page:\n\n${licences.replaceAll('*/', '* /')}\n*/` },
});
const js = script.outputFiles[0].text;

const styles = await transform(
  readFileSync(packageFile('uplot', 'dist/uPlot.min.css'), 'utf8') + readFileSync(path.join(here, 'css/registro.css'), 'utf8'),
  { loader: 'css', minify: true },
);

// Inlined text must not end its element early.
for (const [what, text, end] of [['script', js, '</script'], ['styles', styles.code, '</style']]) {
  if (text.toLowerCase().includes(end)) throw new Error(`the ${what} hold "${end}"`);
}
if (js.includes('<!--')) throw new Error('the script holds "<!--"');

const template = readFileSync(path.join(here, 'registro.html'), 'utf8');
const stylesheet = '<link rel="stylesheet" href="css/registro.css">';
const moduleScript = '<script src="js/main.js" type="module"></script>';
if (!template.includes(stylesheet) || !template.includes(moduleScript)) {
  throw new Error('registro.html: the style sheet or the script tag to inline is missing');
}
const page = template
  .replace(stylesheet, () => `<style>${styles.code}</style>`)
  .replace(moduleScript, () => `<script>${js}</script>`);

const partial = `${output}.part`;
writeFileSync(partial, page);
renameSync(partial, output);
