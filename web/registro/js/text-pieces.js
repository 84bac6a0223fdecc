// A file's text in pieces of whole lines, read a slice at a time so that a large file
// neither holds the page up nor sits in memory twice. The encoding is found as a reader
// expects: UTF-8 (with or without a byte-order mark), UTF-16 with its mark (a
// spreadsheet's "Unicode text"), else Windows-1252 (a spreadsheet's plain CSV on
// Windows) from the first slice that is not UTF-8.

// Text is decoded and parsed a slice at a time, read from the file a few slices at once.
export const SLICE_BYTES = 256 << 10;
export const READ_BYTES = 4 << 20;

function markOf(head) {
  if (head[0] === 0xef && head[1] === 0xbb && head[2] === 0xbf) return { encoding: 'utf-8', length: 3 };
  if (head[0] === 0xff && head[1] === 0xfe) return { encoding: 'utf-16le', length: 2 };
  if (head[0] === 0xfe && head[1] === 0xff) return { encoding: 'utf-16be', length: 2 };
  return { encoding: 'utf-8', length: 0 };
}

// Where UTF-8 bytes can be cut without splitting a character: before an unfinished one
// at the end.
function utf8CutPoint(bytes) {
  let i = bytes.length;
  while (i > 0 && bytes.length - i < 3 && (bytes[i - 1] & 0xc0) === 0x80) i -= 1;
  if (i === 0) return bytes.length;
  const lead = bytes[i - 1];
  if (lead < 0xc0) return bytes.length;
  const needed = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
  return bytes.length - (i - 1) < needed ? i - 1 : bytes.length;
}

function joined(a, b) {
  if (a.length === 0) return b;
  const both = new Uint8Array(a.length + b.length);
  both.set(a);
  both.set(b, a.length);
  return both;
}

// The file's bytes from `start`, `sliceBytes` at a time, read from the file `readBytes`
// at a time (each read is a round trip to the browser's file service); at least one
// slice, the last one marked.
async function* byteSlices(blob, start, sliceBytes, readBytes) {
  let at = start;
  do {
    const end = Math.min(blob.size, at + Math.max(readBytes, sliceBytes));
    const chunk = new Uint8Array(await blob.slice(at, end).arrayBuffer());
    let i = 0;
    do {
      const bytes = chunk.subarray(i, i + sliceBytes);
      i += bytes.length;
      yield { bytes, done: at + i, last: at + i >= blob.size };
    } while (i < chunk.length);
    at = end;
  } while (at < blob.size);
}

// Yields { text, done, total, encoding } where text is whole lines (each ending in "\n",
// CR LF and lone CR made "\n") but for the file's last piece, which holds what follows
// the last line end. `encoding` is the one the file was read with so far.
export async function* linePieces(blob, { sliceBytes = SLICE_BYTES, readBytes = READ_BYTES } = {}) {
  const total = blob.size;
  const head = new Uint8Array(await blob.slice(0, 3).arrayBuffer());
  const mark = markOf(head);
  let encoding = mark.encoding;
  const streaming = encoding.startsWith('utf-16') ? new TextDecoder(encoding) : null;
  let strict = streaming ? null : new TextDecoder('utf-8', { fatal: true });
  let heldBytes = new Uint8Array(0);
  let heldText = '';
  for await (const slice of byteSlices(blob, mark.length, sliceBytes, readBytes)) {
    const { done, last } = slice;
    const bytes = joined(heldBytes, slice.bytes);
    let text;
    if (streaming) {
      text = streaming.decode(bytes, { stream: !last });
      heldBytes = new Uint8Array(0);
    } else {
      const cut = last || !strict ? bytes.length : utf8CutPoint(bytes);
      if (strict) {
        try {
          text = strict.decode(bytes.subarray(0, cut));
        } catch {
          // Not UTF-8: a spreadsheet's Windows text from here on.
          strict = null;
          encoding = 'windows-1252';
        }
      }
      if (!strict) text = new TextDecoder('windows-1252').decode(bytes);
      heldBytes = strict ? bytes.slice(cut) : new Uint8Array(0);
    }
    let all = heldText + text;
    if (last) {
      heldText = '';
    } else {
      // A CR at the very end may be the first half of a CR LF.
      const lineEnd = all.endsWith('\r') ? all.lastIndexOf('\n', all.length - 2) : all.lastIndexOf('\n');
      heldText = all.slice(lineEnd + 1);
      all = all.slice(0, lineEnd + 1);
    }
    const piece = all.includes('\r') ? all.replace(/\r\n?/g, '\n') : all;
    yield { text: piece, done, total, encoding };
  }
}
