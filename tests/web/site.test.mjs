// The built site in Chromium, served by plain static servers: cross-origin isolation
// with and without the server's help, then the page driven through the stand-in program
// (keys, message box, printed pages, print view, end of program).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { launchBrowser } from './lib/browser.mjs';
import { dialogState, openSite, pdfPageCount, pressLayoutKey, waitForDialog } from './lib/page-helpers.mjs';
import { startStaticServer } from './lib/static-server.mjs';
import { readStubKey, waitForStubEvents } from './lib/stub-screen.mjs';

export const siteFolder = new URL('../../build-web/site/', import.meta.url).pathname;
if (!existsSync(`${siteFolder}index.html`)) {
  throw new Error(`${siteFolder} is missing: run scripts/build-web.sh first`);
}

const keyFlags = { shift: 1, ctrl: 2, alt: 4 };

describe('cross-origin isolation', { timeout: 120_000 }, () => {
  test('a server without headers: the service worker reloads the page once', async () => {
    const server = await startStaticServer(siteFolder);
    const browser = await launchBrowser();
    try {
      const page = await browser.context.newPage();
      const loads = await openSite(page, server.url);
      assert.equal(loads, 2, 'first visit, then the one reload under the service worker');
      assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
      // A second visit is isolated at once: the worker already controls the site.
      assert.equal(await openSite(page, server.url), 1);
      assert.equal(server.requests.filter((r) => r === '/coi-serviceworker.min.js').length >= 1, true);
    } finally {
      await browser.close();
      await server.close();
    }
  });

  test('a server with the isolation headers: no reload and no service worker', async () => {
    const server = await startStaticServer(siteFolder, { isolation: true });
    const browser = await launchBrowser();
    try {
      const page = await browser.context.newPage();
      assert.equal(await openSite(page, server.url), 1);
      assert.equal(await page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length), 0);
    } finally {
      await browser.close();
      await server.close();
    }
  });
});

describe('the page with the stand-in program', { timeout: 300_000 }, () => {
  let server;
  let browser;
  let page;
  // Key events the program has shown so far.
  const eventsShown = async () => (await readStubKey(page)).seen;

  // Presses a key and waits until the program has shown its press and its release.
  async function press(key) {
    const events = await eventsShown();
    await page.keyboard.press(key);
    await waitForStubEvents(page, events + 2);
  }
  // Presses a key with its modifiers ('Shift+A': Shift, then A) and returns what the
  // program showed for the key's press; every press and release is one event.
  async function pressShown(combo) {
    let events = await eventsShown();
    const keys = combo.split(/\+(?=.)/);
    const key = keys.pop();
    for (const modifier of keys) {
      await page.keyboard.down(modifier);
      events += 1;
    }
    await page.keyboard.down(key);
    events += 1;
    const shown = await waitForStubEvents(page, events);
    await page.keyboard.up(key);
    events += 1;
    await waitForStubEvents(page, events);
    for (const modifier of keys.reverse()) {
      await page.keyboard.up(modifier);
      events += 1;
    }
    await waitForStubEvents(page, events);
    return shown;
  }

  before(async () => {
    server = await startStaticServer(siteFolder);
    browser = await launchBrowser({ viewport: { width: 1600, height: 1000 } });
    page = await browser.context.newPage();
    await openSite(page, server.url);
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test('the first frame: 640x400, focus on the canvas, scaled by a whole factor', async () => {
    const state = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const [r, g, b] = c.getContext('2d').getImageData(10, 10, 1, 1).data;
      return {
        size: [c.width, c.height],
        css: [c.getBoundingClientRect().width, c.getBoundingClientRect().height],
        focused: document.activeElement === c,
        rendering: getComputedStyle(c).imageRendering,
        pixel: [r, g, b],
      };
    });
    assert.deepEqual(state.size, [640, 400]);
    assert.deepEqual(state.pixel, [0, 0, 0xaa]);
    assert.equal(state.focused, true);
    assert.equal(state.rendering, 'pixelated');
    // The stage is 1600 px less the side panel wide and 1000 px high: a factor of 2.
    assert.deepEqual(state.css, [1280, 800]);
  });

  test('keys reach the program as characters and key identities', async (t) => {
    const cases = [
      ['a', { codePoint: 97, keyId: 0, flags: 0 }],
      ['Shift+A', { codePoint: 65, keyId: 0, flags: keyFlags.shift }],
      ['Control+a', { codePoint: 97, keyId: 0, flags: keyFlags.ctrl }],
      ['NumpadAdd', { codePoint: 43, keyId: 0, flags: 0 }],
      ['NumpadDivide', { codePoint: 47, keyId: 0, flags: 0 }],
      ['F2', { codePoint: 0, keyId: 2, flags: 0 }],
      ['Enter', { codePoint: 0, keyId: 23, flags: 0 }],
      ['Backspace', { codePoint: 0, keyId: 26, flags: 0 }],
    ];
    for (const [key, expected] of cases) {
      await t.test(key, async () => {
        const shown = await pressShown(key);
        assert.deepEqual({ codePoint: shown.codePoint, keyId: shown.keyId, flags: shown.flags & 7 }, expected);
        assert.equal(shown.down, 1);
        assert.equal((await readStubKey(page)).down, 0, 'the release follows');
      });
    }
    const size = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
    assert.deepEqual(size, [640, 350], 'the canvas follows the frame size');
  });

  test('keys of an Italian keyboard', async (t) => {
    const cases = [
      ['+ key', { key: '+', code: 'BracketRight' }, 43, 0],
      ['* (Shift and +)', { key: '*', code: 'BracketRight', shiftKey: true }, 42, keyFlags.shift],
      ['è', { key: 'è', code: 'BracketLeft' }, 0xe8, 0],
      ['AltGr+ò gives @ (Windows reports Ctrl+Alt too)', { key: '@', code: 'Semicolon', ctrlKey: true, altKey: true, modifierAltGraph: true }, 64, 0],
    ];
    for (const [what, init, codePoint, flags] of cases) {
      await t.test(what, async () => {
        const events = await eventsShown();
        const blocked = await pressLayoutKey(page, init);
        await waitForStubEvents(page, events + 2);
        const shown = await readStubKey(page);
        assert.deepEqual([shown.codePoint, shown.flags & 7], [codePoint, flags]);
        assert.equal(blocked, true, "the browser's own action is blocked");
      });
    }
  });

  test('the browser keeps F5 and Ctrl+P; F1 and Tab are the program\'s', async () => {
    const outcome = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const send = (init) => !canvas.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }));
      const frames = document.getElementById('screen').dataset.frames;
      const kept = { ctrlP: !send({ key: 'p', code: 'KeyP', ctrlKey: true }), f5: !send({ key: 'F5', code: 'F5' }) };
      return { kept, frames, after: document.getElementById('screen').dataset.frames };
    });
    assert.deepEqual(outcome.kept, { ctrlP: true, f5: true });
    assert.equal(outcome.after, outcome.frames, 'the program saw neither');
    const events = await eventsShown();
    assert.equal(await pressLayoutKey(page, { key: 'Tab', code: 'Tab' }), true);
    await waitForStubEvents(page, events + 2);
  });

  test('leaving the canvas releases a held key', async () => {
    const events = await eventsShown();
    await page.keyboard.down('b');
    assert.equal((await waitForStubEvents(page, events + 1)).down, 1);
    await page.focus('#full-screen');
    const shown = await waitForStubEvents(page, events + 2);
    assert.deepEqual([shown.codePoint, shown.down], [98, 0]);
    await page.keyboard.up('b');
    await page.click('#screen');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  });

  test('a Yes/No box from the program thread, answered No with a key', async () => {
    await page.keyboard.press('F1');
    await waitForDialog(page, true);
    assert.deepEqual(await dialogState(page), {
      open: true,
      caption: 'Micrometro',
      text: 'Vuoi uscire?\nLe pagine stampate restano.',
      buttons: ['Sì', 'No'],
    });
    await page.keyboard.press('n');
    await waitForDialog(page, false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await press('x'); // the program goes on
    assert.equal((await readStubKey(page)).codePoint, 120);
  });

  test('the message box answers keys and buttons as the desktop box does', async (t) => {
    const cases = [
      ['y', 'yesno', 'yes'], ['s', 'yesno', 'yes'], ['S', 'yesno', 'yes'], ['Enter', 'yesno', 'yes'],
      ['n', 'yesno', 'no'], ['Escape', 'yesno', 'no'], ['Enter', 'ok', 'ok'], ['Escape', 'ok', 'ok'],
      ['Tab,Enter', 'yesno', 'no'], ['Tab,Shift+Tab,Enter', 'yesno', 'yes'],
      ['click:yes', 'yesno', 'yes'], ['click:no', 'yesno', 'no'], ['click:ok', 'ok', 'ok'],
    ];
    for (const [input, buttons, expected] of cases) {
      await t.test(`${input} on ${buttons}`, async () => {
        const answer = page.evaluate((b) => window.micrometroPage.showMessageBox('Prova', 'riga 1\nriga 2', b), buttons);
        await waitForDialog(page, true);
        if (input.startsWith('click:')) await page.click(`#message-box [data-answer="${input.slice(6)}"]`);
        else for (const key of input.split(',')) await page.keyboard.press(key);
        assert.equal(await answer, expected);
      });
    }
    await page.click('#screen');
  });

  test('printed pages: the list, the PDF file, the print view', async () => {
    await press('p');
    await page.waitForSelector('#printed-pages li');
    assert.equal(await page.locator('#printed-pages li').count(), 1);
    assert.equal(await page.locator('#no-printed-pages').isHidden(), true);

    const download = page.waitForEvent('download');
    await page.click('#printed-pages li button:text("Salva PDF")');
    const file = await (await download).path();
    const pdf = await readFile(file);
    assert.equal(pdf.subarray(0, 5).toString(), '%PDF-');
    assert.equal(pdfPageCount(pdf), 1);
    assert.equal((await download).suggestedFilename(), 'pagina-1.pdf');

    await press('p');
    await page.waitForFunction(() => document.querySelectorAll('#printed-pages li').length === 2);
    await page.emulateMedia({ media: 'print' });
    const printed = await page.pdf({ preferCSSPageSize: true });
    await page.emulateMedia({ media: 'screen' });
    assert.equal(pdfPageCount(printed), 2, 'one sheet per printed page');
  });

  test('the end: the last page printed, the end shown, a new start', async () => {
    await page.keyboard.press('F1');
    await waitForDialog(page, true);
    await page.keyboard.press('s');
    await page.waitForSelector('body[data-state="ended"]');
    assert.equal(await page.locator('#status .status-text').textContent(), 'Il programma è terminato.');
    assert.equal(await page.locator('#printed-pages li').count(), 3);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
    await page.click('#restart');
    await page.waitForFunction(() => document.body.dataset.state === 'running' && Number(document.getElementById('screen').dataset.frames) > 0);
    assert.equal(await page.locator('#printed-pages li').count(), 0);
  });
});

describe('scaling', { timeout: 60_000 }, () => {
  test('?scale=1 shows one canvas pixel per screen pixel', async () => {
    const server = await startStaticServer(siteFolder, { isolation: true });
    const browser = await launchBrowser({ viewport: { width: 1600, height: 1000 } });
    try {
      const page = await browser.context.newPage();
      await openSite(page, `${server.url}?scale=1`);
      const css = await page.evaluate(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return [r.width, r.height];
      });
      assert.deepEqual(css, [640, 400]);
    } finally {
      await browser.close();
      await server.close();
    }
  });
});
