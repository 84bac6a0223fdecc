// Reads what the stand-in program draws for the last key event: four rows of 16 cells,
// one bit each (white for 1, most significant first): the code point, the key id, the
// flags, and the press bit (15) with the count of key events seen.
import { frameCount, waitForNewFrame } from './page-helpers.mjs';

export async function readStubKey(page) {
  return page.evaluate(() => {
    const context = document.getElementById('screen').getContext('2d');
    const row = (r) => {
      let value = 0;
      for (let bit = 0; bit < 16; ++bit) {
        const [red] = context.getImageData(16 + bit * 32 + 14, 16 + r * 32 + 14, 1, 1).data;
        value = (value << 1) | (red > 128 ? 1 : 0);
      }
      return value;
    };
    const last = row(3);
    return { codePoint: row(0), keyId: row(1), flags: row(2), down: last >> 15, seen: last & 0x7fff };
  });
}

// Waits until the stand-in program has shown `count` key events in all.
export async function waitForStubEvents(page, count, { timeout = 10_000 } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const before = await frameCount(page);
    const shown = await readStubKey(page);
    if (shown.seen >= count) return shown;
    if (Date.now() > deadline) throw new Error(`the program showed ${shown.seen} key events, not ${count}`);
    await waitForNewFrame(page, before, { timeout: deadline - Date.now() }).catch(() => {});
  }
}
