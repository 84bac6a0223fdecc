// The page's PDF writer: the file must be one A4 page holding the printed page's pixels
// exactly, deflated or stored, inside margins, with the page's text and a title any reader
// decodes, and readable by a real PDF reader (poppler, when present).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { inflateSync } from 'node:zlib';
import { pagePdf, pdfTextString, winAnsiString } from '../../web/js/pdf.js';

// A 640x960 page like a printed one: white, a black bar, a grey block at the bottom and
// a coloured one, so that a channel out of place shows.
function samplePage(width = 640, height = 960) {
  const rgba = new Uint8ClampedArray(width * height * 4).fill(255);
  const paint = (x0, y0, w, h, rgb) => {
    for (let y = y0; y < y0 + h; ++y)
      for (let x = x0; x < x0 + w; ++x) rgba.set([...rgb, 255], (y * width + x) * 4);
  };
  paint(48, 32, 320, 16, [0, 0, 0]);
  paint(0, height - 40, 64, 40, [128, 128, 128]);
  paint(400, 400, 8, 8, [200, 30, 10]);
  return { rgba, width, height };
}

// The image XObject's dictionary and stream bytes, found through the xref table.
function imageStream(bytes) {
  const text = Buffer.from(bytes).toString('latin1');
  const startxref = Number(text.match(/startxref\n(\d+)\n%%EOF\n$/)[1]);
  const xref = text.slice(startxref).split('\n');
  assert.equal(xref[0], 'xref');
  const offset = Number(xref[2 + 5].slice(0, 10));
  const object = text.slice(offset);
  assert.ok(object.startsWith('5 0 obj\n'), 'object 5 is where the xref table says');
  const dictionary = object.slice(0, object.indexOf('stream\n'));
  const length = Number(dictionary.match(/\/Length (\d+)/)[1]);
  const start = offset + dictionary.length + 'stream\n'.length;
  return { dictionary, data: bytes.subarray(start, start + length) };
}

function rgbOf(rgba) {
  const rgb = [];
  for (let i = 0; i < rgba.length; i += 4) rgb.push(rgba[i], rgba[i + 1], rgba[i + 2]);
  return Buffer.from(rgb);
}

for (const compress of [true, false]) {
  test(`one A4 page with the exact pixels (${compress ? 'deflated' : 'stored'})`, async () => {
    const { rgba, width, height } = samplePage();
    const bytes = new Uint8Array(await (await pagePdf(rgba, width, height, { title: 'Pagina (1)', compress })).arrayBuffer());
    const text = Buffer.from(bytes).toString('latin1');
    assert.ok(text.startsWith('%PDF-1.4\n'));
    assert.match(text, /\/MediaBox \[0 0 595\.28 841\.89\]/);
    assert.match(text, /\/Count 1 /);
    assert.match(text, /\/Title \(Pagina \\\(1\\\)\)/);
    const { dictionary, data } = imageStream(bytes);
    assert.match(dictionary, new RegExp(`/Width ${width} /Height ${height} `));
    assert.equal(/FlateDecode/.test(dictionary), compress);
    const pixels = compress ? inflateSync(data) : Buffer.from(data);
    assert.ok(pixels.equals(rgbOf(rgba)), 'the image holds the page pixels');
    if (compress) assert.ok(data.length < pixels.length / 20, 'a mostly white page deflates well');
  });
}

const poppler = existsSync('/usr/bin/pdfinfo') && existsSync('/usr/bin/pdftoppm');

test('a PDF reader sees one A4 page showing the page', { skip: !poppler && 'poppler-utils not installed' }, async () => {
  const { rgba, width, height } = samplePage();
  const folder = mkdtempSync(path.join(os.tmpdir(), 'micrometro-pdf-'));
  try {
    const file = path.join(folder, 'page.pdf');
    writeFileSync(file, Buffer.from(await (await pagePdf(rgba, width, height)).arrayBuffer()));
    const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
    assert.match(info, /^Pages:\s+1$/m);
    assert.match(info, /^Page size:\s+595\.28 x 841\.89 pts \(A4\)/m);
    // The picture lies inside 10 mm margins, its proportions kept: 523.5 x 785.2 points
    // from (35.9, 28.3). At 72 dpi the bar (page x 48..367, y 32..47) lands near
    // (x 75..337, y 55..67); the grey block (page x 0..63, y 920..959) near
    // (x 36..88, y 781..813); the margins are white.
    execFileSync('pdftoppm', ['-r', '72', '-gray', '-singlefile', file, path.join(folder, 'page')]);
    const pgm = readFileSync(path.join(folder, 'page.pgm'));
    const header = pgm.toString('latin1', 0, 20).match(/^P5\s+(\d+)\s+(\d+)\s+255\s/);
    const [w, h] = [Number(header[1]), Number(header[2])];
    const grey = (x, y) => pgm[header[0].length + y * w + x];
    assert.ok(Math.abs(w - 595) <= 1 && Math.abs(h - 842) <= 1, `sheet of ${w}x${h} pixels`);
    assert.equal(grey(200, 61), 0, 'the bar is black');
    assert.equal(grey(72, 61), 255, 'left of it the page is white');
    assert.equal(grey(200, 80), 255, 'below it the page is white');
    assert.equal(grey(60, 800), 128, 'the bottom-left block is grey');
    for (const [x, y] of [[20, 800], [60, h - 20], [10, 10], [w - 10, h - 10]]) {
      assert.equal(grey(x, y), 255, `the margin at ${x},${y} is blank`);
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

test('text strings: WinAnsi for the page text, UTF-16 for a title beyond ASCII', () => {
  assert.equal(winAnsiString('NOME:ROSSI (2)'), '(NOME:ROSSI \\(2\\))');
  assert.equal(winAnsiString('» ° è €'), '(\\273 \\260 \\350 \\200)');
  assert.equal(winAnsiString('♫\\'), '(?\\\\)', 'a character WinAnsi lacks reads as ?');
  assert.equal(pdfTextString('Micrometro - ROSSI'), '(Micrometro - ROSSI)');
  assert.equal(pdfTextString('NICOLÒ – €'), '<FEFF004E00490043004F004C00D2002020130020 20AC>'.replace(' ', ''));
});

test('a PDF reader finds the page\'s text and its title', { skip: !poppler && 'poppler-utils not installed' }, async () => {
  const { rgba, width, height } = samplePage();
  const folder = mkdtempSync(path.join(os.tmpdir(), 'micrometro-pdf-'));
  try {
    const file = path.join(folder, 'page.pdf');
    const text = '       *******************   STATISTICHE  *********************\n\n' +
      'NUMERO LETTURE: 10     NUMERO ERRORI: 1\n                          NOME:NICOLÒ D\'AMICO\n' +
      ' 12.3 » 12.3        \u266b 5.07 » 5.08';
    writeFileSync(file, Buffer.from(await (await pagePdf(rgba, width, height, { title: 'Micrometro - NICOLÒ', text })).arrayBuffer()));
    const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
    assert.match(info, /^Title:\s+Micrometro - NICOLÒ$/m);
    const read = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
    assert.match(read, /STATISTICHE/);
    assert.match(read, /NUMERO LETTURE: 10 +NUMERO ERRORI: 1/);
    assert.match(read, /NOME:NICOLÒ D'AMICO/);
    assert.match(read, /12\.3 » 12\.3 +\? 5\.07 » 5\.08/);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
