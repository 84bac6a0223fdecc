// Helpers for driving the page in Chromium: opening the site until the program shows
// its first frame, reading the canvas's pixels and text, pressing keys (real ones, or
// events shaped like another keyboard layout's) and waiting for the picture to change.
import { screenRows } from './screen-text.mjs';

// Opens the site and waits until the page is cross-origin isolated and the program has
// drawn a frame. Returns the number of times the main document was loaded.
export async function openSite(page, url, { timeout = 30_000 } = {}) {
  let loads = 0;
  const count = (frame) => {
    if (frame === page.mainFrame()) loads += 1;
  };
  page.on('framenavigated', count);
  await page.goto(url);
  await page.waitForFunction(
    () => window.crossOriginIsolated && Number(document.getElementById('screen')?.dataset.frames) > 0,
    null,
    { timeout },
  );
  page.off('framenavigated', count);
  return loads;
}

export async function frameCount(page) {
  return page.evaluate(() => Number(document.getElementById('screen').dataset.frames ?? 0));
}

// Waits until the canvas has shown more frames than `after`.
export async function waitForNewFrame(page, after, { timeout = 10_000 } = {}) {
  await page.waitForFunction(
    (n) => Number(document.getElementById('screen').dataset.frames) > n,
    after,
    { timeout },
  );
}

// The canvas's pixels as { width, height, data: Uint8Array RGBA }. At ?scale=1 or any
// scale, the canvas holds exactly one pixel per frame pixel.
export async function readCanvas(page) {
  const { width, height, base64 } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      binary += String.fromCharCode(...data.subarray(i, i + 0x8000));
    }
    return { width: canvas.width, height: canvas.height, base64: btoa(binary) };
  });
  return { width, height, data: new Uint8Array(Buffer.from(base64, 'base64')) };
}

export function pixelAt(image, x, y) {
  const i = (y * image.width + x) * 4;
  return [image.data[i], image.data[i + 1], image.data[i + 2], image.data[i + 3]];
}

// Presses a key (Playwright's names: 'a', 'F1', 'Shift+A', 'NumpadAdd') on the focused
// canvas and waits for the program's next frame.
export async function pressKey(page, key) {
  const before = await frameCount(page);
  await page.keyboard.press(key);
  await waitForNewFrame(page, before);
}

// Waits until the canvas shows a screen whose text (rows joined by newlines) passes
// `accept` and has not changed for `quietMs`; returns its picture and text rows.
export async function settledScreen(page, accept, { quietMs = 400, timeout = 20_000 } = {}) {
  const deadline = Date.now() + timeout;
  let rows = [];
  for (;;) {
    const frames = await frameCount(page);
    const image = await readCanvas(page);
    rows = screenRows(image);
    if (accept(rows.join('\n'))) {
      await page.waitForTimeout(quietMs);
      if ((await frameCount(page)) === frames) return { ...image, rows };
      continue;
    }
    if (Date.now() > deadline) {
      throw new Error(`the screen did not show what was awaited; it shows:\n${rows.join('\n')}`);
    }
    await waitForNewFrame(page, frames, { timeout: 250 }).catch(() => {});
  }
}

// Dispatches a keydown and a keyup shaped like a key of another layout on the canvas,
// with Shift pressed around it when `shiftKey` is set (as a real keyboard sends it).
export async function typeLayoutKey(page, init) {
  await page.evaluate((init) => {
    const canvas = document.getElementById('screen');
    const send = (type, fields) =>
      canvas.dispatchEvent(new KeyboardEvent(type, { bubbles: true, cancelable: true, ...fields }));
    const shift = { key: 'Shift', code: 'ShiftLeft' };
    if (init.shiftKey) send('keydown', { ...shift, shiftKey: true });
    send('keydown', init);
    send('keyup', init);
    if (init.shiftKey) send('keyup', { ...shift, shiftKey: false });
  }, init);
}

// Dispatches a keydown and keyup shaped like a key of another layout (for example an
// Italian keyboard's AltGr+ò giving "@") on the canvas, then waits for the next frame.
// Returns whether the page blocked the browser's default action of the keydown.
export async function pressLayoutKey(page, init) {
  const before = await frameCount(page);
  const blocked = await page.evaluate((init) => {
    const canvas = document.getElementById('screen');
    const down = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
    const notBlocked = canvas.dispatchEvent(down);
    canvas.dispatchEvent(new KeyboardEvent('keyup', { bubbles: true, cancelable: true, ...init }));
    return !notBlocked;
  }, init);
  await waitForNewFrame(page, before);
  return blocked;
}

export async function waitForDialog(page, open) {
  await page.waitForFunction((open) => document.getElementById('message-box').open === open, open);
}

export async function dialogState(page) {
  return page.evaluate(() => {
    const d = document.getElementById('message-box');
    return {
      open: d.open,
      caption: d.querySelector('.caption').textContent,
      text: d.querySelector('.text').textContent,
      buttons: [...d.querySelectorAll('button')].filter((b) => !b.hidden).map((b) => b.textContent),
    };
  });
}

// Pages in a PDF file, counted from its page objects.
export function pdfPageCount(bytes) {
  const text = Buffer.from(bytes).toString('latin1');
  return (text.match(/\/Type\s*\/Page(?!s)/g) ?? []).length;
}
