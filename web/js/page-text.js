// Reads the text of a picture drawn with the program's code-page-437 glyphs: every cell of
// 8 pixels by 8 or 16 is matched against the glyph table of that height. The printed
// pages get their text this way, so that the print view (and a PDF made from it) holds
// the report as text as well as the page's picture.
import { font8x16, font8x8 } from './glyphs.js';

// Unicode of every code-page-437 character (0 and 255 read as blanks).
export const cp437 = Array.from(
  ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼' +
    ' !"#$%&\'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂' +
    'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
    '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ',
);

function decode(base64) {
  return Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
}

// Glyph rows as a key -> the lowest code with that glyph; blank glyphs are left out.
function glyphIndex(packed, height) {
  const index = new Map();
  for (let code = 1; code < 256; ++code) {
    const rows = packed.subarray(code * height, (code + 1) * height);
    if (rows.every((row) => row === 0)) continue;
    const key = rows.join(',');
    if (!index.has(key)) index.set(key, code);
  }
  return index;
}

const indexes = new Map();
function indexFor(height) {
  if (!indexes.has(height)) {
    indexes.set(height, glyphIndex(decode(height === 16 ? font8x16 : font8x8), height));
  }
  return indexes.get(height);
}

// The code-page-437 codes of every cell row (an array per text row, 0 for a blank cell
// and -1 for a cell that matches no glyph). `inked(x, y)` tells a glyph pixel from the
// background.
export function readCellCodes(inked, width, height, cellHeight = 16) {
  const index = indexFor(cellHeight);
  const rows = [];
  const cell = new Array(cellHeight);
  for (let top = 0; top + cellHeight <= height; top += cellHeight) {
    const codes = [];
    for (let left = 0; left + 8 <= width; left += 8) {
      let blank = true;
      for (let y = 0; y < cellHeight; ++y) {
        let bits = 0;
        for (let x = 0; x < 8; ++x) if (inked(left + x, top + y)) bits |= 0x80 >> x;
        cell[y] = bits;
        if (bits !== 0) blank = false;
      }
      codes.push(blank ? 0 : (index.get(cell.join(',')) ?? -1));
    }
    rows.push(codes);
  }
  return rows;
}

// The text rows in Unicode, trailing blanks and trailing empty rows dropped; '?' for a
// cell that matches no glyph.
export function readTextRows(inked, width, height, cellHeight = 16) {
  const rows = readCellCodes(inked, width, height, cellHeight).map((codes) =>
    codes
      .map((code) => (code < 0 ? '?' : code === 0 ? ' ' : cp437[code]))
      .join('')
      .trimEnd(),
  );
  while (rows.length > 0 && rows.at(-1) === '') rows.pop();
  return rows;
}

// The text of a printed page: dark ink on light paper, RGBA bytes.
export function printedPageText(rgba, width, height) {
  const inked = (x, y) => rgba[(y * width + x) * 4] < 128;
  return readTextRows(inked, width, height, 16).join('\n');
}
