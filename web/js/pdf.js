// Writes a one-page A4 PDF file holding one bitmap: the printed page the program sent,
// drawn inside margins that any printer can print (its proportions kept, centred), its
// pixels unsmoothed, and its text (read back from its glyphs) laid invisibly over the
// picture, cell for cell, so that the file can be searched and its text copied. The
// pixels go into an image XObject, deflated when the browser has CompressionStream, else
// stored as they are.

export const a4Points = Object.freeze({ width: 595.28, height: 841.89 });

const encoder = new TextEncoder();

// RGBA to RGB: PDF images have no alpha here, and the pages are opaque.
export function rgbaToRgb(rgba, width, height) {
  const rgb = new Uint8Array(width * height * 3);
  for (let i = 0, o = 0; o < rgb.length; i += 4, o += 3) {
    rgb[o] = rgba[i];
    rgb[o + 1] = rgba[i + 1];
    rgb[o + 2] = rgba[i + 2];
  }
  return rgb;
}

// zlib-wrapped deflate, which is what PDF's FlateDecode reads; null without support.
export async function deflate(bytes) {
  if (typeof CompressionStream !== 'function') return null;
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Builds the file from its objects, keeping each object's byte offset for the xref table.
function assemble(objects, infoObject) {
  const parts = [];
  const offsets = [];
  let length = 0;
  const push = (part) => {
    const bytes = typeof part === 'string' ? encoder.encode(part) : part;
    parts.push(bytes);
    length += bytes.length;
  };
  push('%PDF-1.4\n%\xe2\xe3\xcf\xd3\n');
  objects.forEach((object, i) => {
    offsets.push(length);
    push(`${i + 1} 0 obj\n`);
    for (const part of object) push(part);
    push('\nendobj\n');
  });
  const xref = length;
  let table = `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) table += `${String(offset).padStart(10, '0')} 00000 n \n`;
  push(table);
  push(`trailer\n<< /Size ${objects.length + 1} /Root 1 0 R /Info ${infoObject} 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  return new Blob(parts, { type: 'application/pdf' });
}

// The margin around the page's picture on the sheet: 10 mm.
export const marginPoints = (10 / 25.4) * 72;

// Where the picture of a width x height page lies on the sheet: [x, y, w, h] in points.
export function pictureBox(width, height) {
  const room = { width: a4Points.width - 2 * marginPoints, height: a4Points.height - 2 * marginPoints };
  const scale = Math.min(room.width / width, room.height / height);
  const w = width * scale;
  const h = height * scale;
  return [(a4Points.width - w) / 2, (a4Points.height - h) / 2, w, h];
}

// WinAnsiEncoding's codes 0x80..0x9F; 0x20..0x7E and 0xA0..0xFF are Unicode's own.
const winAnsiHigh = '€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008dŽ\u008f\u0090‘’“”•–—˜™š›œ\u009džŸ';

// A PDF literal string of text in WinAnsiEncoding: '?' for a character it lacks, every
// byte above 0x7E written as an octal escape so that the file stays ASCII.
export function winAnsiString(text) {
  let out = '(';
  for (const char of text) {
    const code = char.codePointAt(0);
    let byte;
    if (code >= 0x20 && code <= 0x7e) byte = code;
    else if (code >= 0xa0 && code <= 0xff) byte = code;
    else {
      const high = winAnsiHigh.indexOf(char);
      byte = high >= 0 && ![1, 13, 15, 16, 29].includes(high) ? 0x80 + high : 0x3f;
    }
    if (byte === 0x28 || byte === 0x29 || byte === 0x5c) out += `\\${String.fromCharCode(byte)}`;
    else if (byte > 0x7e) out += `\\${byte.toString(8).padStart(3, '0')}`;
    else out += String.fromCharCode(byte);
  }
  return `${out})`;
}

// A PDF text string (document information): plain when printable ASCII, else UTF-16BE
// with its byte-order mark, as hexadecimal.
export function pdfTextString(text) {
  if (/^[\x20-\x7e]*$/.test(text)) return `(${text.replace(/[\\()]/g, '\\$&')})`;
  let hex = 'FEFF';
  for (let i = 0; i < text.length; ++i) hex += text.charCodeAt(i).toString(16).toUpperCase().padStart(4, '0');
  return `<${hex}>`;
}

// The page's text rows over its picture, one row per text row of the page (`rows` of 8 x
// `cellHeight` cells), invisible (render mode 3) in Courier sized to the cells.
function textOperators(text, box, width, height, cellHeight) {
  if (!text) return '';
  const [x, y, w, h] = box;
  const cellW = (8 * w) / width;
  const cellH = (cellHeight * h) / height;
  const size = cellW / 0.6;
  let ops = `BT\n/F1 ${size.toFixed(3)} Tf\n3 Tr\n`;
  text.split('\n').forEach((row, r) => {
    if (row.trim() === '') return;
    const baseline = y + h - (r + 1) * cellH + cellH * 0.25;
    ops += `1 0 0 1 ${x.toFixed(3)} ${baseline.toFixed(3)} Tm\n${winAnsiString(row)} Tj\n`;
  });
  return `${ops}ET\n`;
}

// options.compress = false stores the pixels uncompressed (what a browser without
// CompressionStream gets); options.text: the page's text, rows separated by \n, each row
// of 8 x 16-pixel cells.
export async function pagePdf(rgba, width, height, { title = '', text = '', compress = true } = {}) {
  const rgb = rgbaToRgb(rgba, width, height);
  const packed = compress ? await deflate(rgb) : null;
  const pixels = packed ?? rgb;
  const filter = packed ? ' /Filter /FlateDecode' : '';
  const { width: pw, height: ph } = a4Points;
  const box = pictureBox(width, height);
  const [x, y, w, h] = box.map((v) => v.toFixed(3));
  const content = `q\n${w} 0 0 ${h} ${x} ${y} cm\n/Im0 Do\nQ\n${textOperators(text, box, width, height, 16)}`;
  const info = title ? ` /Title ${pdfTextString(title)}` : '';
  return assemble([
    [`<< /Type /Catalog /Pages 2 0 R >>`],
    [`<< /Type /Pages /Kids [3 0 R] /Count 1 >>`],
    [
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${pw} ${ph}]` +
        ` /Resources << /XObject << /Im0 5 0 R >> /Font << /F1 6 0 R >> >> /Contents 4 0 R >>`,
    ],
    [`<< /Length ${content.length} >>\nstream\n${content}endstream`],
    [
      `<< /Type /XObject /Subtype /Image /Width ${width} /Height ${height}` +
        ` /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate false${filter}` +
        ` /Length ${pixels.length} >>\nstream\n`,
      pixels,
      `\nendstream`,
    ],
    [`<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>`],
    [`<<${info} /Producer (Micrometro) >>`],
  ], 7);
}
