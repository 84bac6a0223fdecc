// Writes a one-page A4 PDF file holding one bitmap: the printed page the program sent,
// drawn over the whole sheet as the desktop printer path does (edges to edges), its
// pixels unsmoothed. The pixels go into an image XObject, deflated when the browser has
// CompressionStream, else stored as they are.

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

// options.compress = false stores the pixels uncompressed (what a browser without
// CompressionStream gets).
export async function pagePdf(rgba, width, height, { title = '', compress = true } = {}) {
  const rgb = rgbaToRgb(rgba, width, height);
  const packed = compress ? await deflate(rgb) : null;
  const pixels = packed ?? rgb;
  const filter = packed ? ' /Filter /FlateDecode' : '';
  const { width: pw, height: ph } = a4Points;
  const content = `q\n${pw} 0 0 ${ph} 0 0 cm\n/Im0 Do\nQ\n`;
  const info = title ? ` /Title (${title.replace(/[\\()]/g, '\\$&').replace(/[^\x20-\x7e]/g, '?')})` : '';
  return assemble([
    [`<< /Type /Catalog /Pages 2 0 R >>`],
    [`<< /Type /Pages /Kids [3 0 R] /Count 1 >>`],
    [
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${pw} ${ph}]` +
        ` /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>`,
    ],
    [`<< /Length ${content.length} >>\nstream\n${content}endstream`],
    [
      `<< /Type /XObject /Subtype /Image /Width ${width} /Height ${height}` +
        ` /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate false${filter}` +
        ` /Length ${pixels.length} >>\nstream\n`,
      pixels,
      `\nendstream`,
    ],
    [`<<${info} /Producer (Micrometro) >>`],
  ], 6);
}
