// The built site in Chromium, served by plain static servers: cross-origin isolation with
// and without the server's help, the screen's size, scale and focus, the keys the browser
// keeps, and the message box's keys and buttons. (?scale=1 is the drill tests' own.)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './lib/browser.mjs';
import { openSite, pressLayoutKey, settledScreen, typeLayoutKey, waitForDialog } from './lib/page-helpers.mjs';
import { siteFolder } from './lib/site.mjs';
import { startStaticServer } from './lib/static-server.mjs';

const titleShown = (s) => s.includes('PER  TERMINARE PREMERE  F1');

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
      await settledScreen(page, titleShown);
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
      await settledScreen(page, titleShown);
    } finally {
      await browser.close();
      await server.close();
    }
  });
});

describe('the page around the program', { timeout: 300_000 }, () => {
  let server;
  let browser;
  let page;

  before(async () => {
    server = await startStaticServer(siteFolder);
    browser = await launchBrowser({ viewport: { width: 1600, height: 1000 } });
    page = await browser.context.newPage();
    await openSite(page, server.url);
    await settledScreen(page, titleShown);
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test('the screen: the frame\'s size, focus from the start, scaled by a whole factor', async () => {
    const state = await page.evaluate(() => {
      const c = document.getElementById('screen');
      return {
        size: [c.width, c.height],
        css: [c.getBoundingClientRect().width, c.getBoundingClientRect().height],
        focused: document.activeElement === c,
        rendering: getComputedStyle(c).imageRendering,
      };
    });
    assert.deepEqual(state.size, [640, 350]);
    assert.equal(state.focused, true);
    assert.equal(state.rendering, 'pixelated');
    // The stage is 1600 px less the side panel wide and 1000 px high: a factor of 2.
    assert.deepEqual(state.css, [1280, 700]);
  });

  test('the browser keeps F5 and Ctrl+P; F1 is the program\'s, its help page blocked', async () => {
    const outcome = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const send = (init) =>
        !canvas.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }));
      const frames = canvas.dataset.frames;
      const kept = { ctrlP: !send({ key: 'p', code: 'KeyP', ctrlKey: true }), f5: !send({ key: 'F5', code: 'F5' }) };
      return { kept, frames, after: canvas.dataset.frames };
    });
    assert.deepEqual(outcome.kept, { ctrlP: true, f5: true });
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => document.getElementById('screen').dataset.frames), outcome.frames, 'the program saw neither');
    assert.equal(await pressLayoutKey(page, { key: 'F1', code: 'F1' }), true, 'F1 reaches the program only');
    await settledScreen(page, (s) => s.includes('Vuoi VERAMENTE uscire?'));
    await typeLayoutKey(page, { key: 'n', code: 'KeyN' });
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
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', 'the screen has the keyboard back');
  });
});
