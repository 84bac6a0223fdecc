// Text read back from pictures with the program's own glyphs (the site's page-text.js and
// its glyph module, generated from the runtime's tables by scripts/build-web.sh).
import { readTextRows } from '../../../build-web/site/js/page-text.js';

// The text rows of a screen frame: 8x8 cells, anything not black is a glyph pixel.
export function screenRows({ width, height, data }) {
  const lit = (x, y) => {
    const i = (y * width + x) * 4;
    return data[i] !== 0 || data[i + 1] !== 0 || data[i + 2] !== 0;
  };
  return readTextRows(lit, width, height, 8);
}

// The text rows of a printed page: 8x16 cells, dark ink on paper.
export function pageRows({ width, height, data }) {
  return readTextRows((x, y) => data[(y * width + x) * 4] < 128, width, height, 16);
}

// Pixels whose colour differs between two RGBA pictures of the same size (alpha is not
// shown, so not compared), and
// the first of them; a different size counts as all.
export function pictureDifference(actual, expected) {
  if (actual.width !== expected.width || actual.height !== expected.height) {
    return { count: Infinity, first: `size ${actual.width}x${actual.height}, not ${expected.width}x${expected.height}` };
  }
  let count = 0;
  let first = null;
  for (let i = 0; i < actual.data.length; i += 4) {
    for (let c = 0; c < 3; ++c) {
      if (actual.data[i + c] === expected.data[i + c]) continue;
      count += 1;
      first ??= `(${(i / 4) % actual.width}, ${Math.floor(i / 4 / actual.width)})`;
      break;
    }
  }
  return { count, first };
}
