// Two page modules on their own: reading text back from glyph pixels (page-text.js, with
// the glyph module the build generates from the runtime's tables), and the page's side of
// the frame exchange (takeNewestFrame in program-bridge.js). Both are imported from the
// built site, where the generated module lives.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cp437, printedPageText, readCellCodes } from '../../build-web/site/js/page-text.js';
import { font8x16 } from '../../build-web/site/js/glyphs.js';
import { takeNewestFrame } from '../../build-web/site/js/program-bridge.js';

const glyphs = Uint8Array.from(atob(font8x16), (c) => c.charCodeAt(0));

// A printed page's picture: `lines` of code-page-437 codes in black on white, 8x16 cells.
function pagePicture(lines, width = 640, height = 960) {
  const rgba = new Uint8Array(width * height * 4).fill(255);
  lines.forEach((codes, row) =>
    codes.forEach((code, column) => {
      for (let y = 0; y < 16; ++y)
        for (let x = 0; x < 8; ++x)
          if (glyphs[code * 16 + y] & (0x80 >> x)) rgba.fill(0, ((row * 16 + y) * width + column * 8 + x) * 4, ((row * 16 + y) * width + column * 8 + x) * 4 + 3);
    }),
  );
  return { rgba, width, height };
}

const codesOf = (text) => Array.from(text, (c) => (c === '»' ? 0xaf : c === 'ò' ? 0x95 : c === '♫' ? 0x0e : c.charCodeAt(0)));

test('code page 437 in Unicode: the letters and signs the drill prints', () => {
  const expected = { 0x0e: '♫', 0x82: 'é', 0x85: 'à', 0x87: 'ç', 0x8a: 'è', 0x8d: 'ì', 0x95: 'ò', 0x97: 'ù', 0xaf: '»', 0xf8: '°', 0x41: 'A' };
  for (const [code, character] of Object.entries(expected)) assert.equal(cp437[code], character, `0x${Number(code).toString(16)}`);
  assert.equal(cp437.length, 256);
});

test('a printed page reads back as its text, accents and signs included', () => {
  const lines = ['NOME: NICOLò', '', ' 12.34» 12.34', '♫ 11.99» 12.5'];
  const { rgba, width, height } = pagePicture(lines.map(codesOf));
  assert.equal(printedPageText(rgba, width, height), lines.join('\n'));
});

test('a cell that is no glyph reads as -1, an empty one as 0', () => {
  const { rgba, width, height } = pagePicture([codesOf('AB')]);
  rgba.fill(0, 0, 3); // one stray dot in the blank top row of "A"
  const codes = readCellCodes((x, y) => rgba[(y * width + x) * 4] < 128, width, height, 16)[0];
  assert.deepEqual(codes.slice(0, 3), [-1, 0x42, 0]);
});

// The exchange record as web_window.cpp lays it out: middle (with FRESH = 4), notice
// pending, the page's buffer, the window thread's buffer, then three buffers of four words.
function exchange() {
  const memory = new SharedArrayBuffer(4096);
  const heap32 = new Int32Array(memory);
  const heapU8 = new Uint8Array(memory);
  const record = 64;
  const word = record / 4;
  heap32.set([1, 1, 2, 0], word);
  for (let i = 0; i < 3; ++i) {
    const pixels = 1024 + i * 256;
    heap32.set([2, 1, pixels, 2], word + 4 + 4 * i);
    heapU8.fill(10 * (i + 1), pixels, pixels + 8); // buffer i is painted 10, 20, 30
  }
  // The window thread's side: hands its buffer over, marked fresh.
  const publish = () => {
    const back = heap32[word + 3];
    heap32[word + 3] = Atomics.exchange(heap32, word, back | 4) & 3;
  };
  return { heap32, heapU8, record, word, publish };
}

test('the page takes the newest frame and never one the window thread holds', () => {
  const { heap32, heapU8, record, word, publish } = exchange();
  const shown = [];
  const show = (rgba, width, height) => shown.push([rgba[0], width, height]);

  assert.equal(takeNewestFrame(heap32, heapU8, record, show), false, 'nothing fresh yet');
  assert.equal(heap32[word + 1], 0, 'the notice is cleared');
  publish(); // buffer 0
  assert.equal(takeNewestFrame(heap32, heapU8, record, show), true);
  assert.deepEqual(shown.at(-1), [10, 2, 1]);
  assert.equal(takeNewestFrame(heap32, heapU8, record, show), false, 'a frame is taken once');

  publish(); // buffer 1 (the middle one the page gave back)
  publish(); // buffer 2: newer, replaces 1 in the middle
  takeNewestFrame(heap32, heapU8, record, show);
  assert.deepEqual(shown.at(-1), [30, 2, 1], 'the newest of two');
  const pageHolds = heap32[word + 2];
  for (let i = 0; i < 6; ++i) {
    assert.notEqual(heap32[word + 3], pageHolds, 'the window thread never fills the page\'s buffer');
    assert.notEqual(heap32[word] & 3, pageHolds);
    publish();
  }
});
