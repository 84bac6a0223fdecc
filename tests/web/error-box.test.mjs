// The runtime's error box in the page: a program on the browser backend raises runtime
// error 5 twice (tests/web/programs/error_box_program.cpp, built into
// build-web/program/error-box-program/ and loaded by a copy of the site in the drill's
// place). The box has the desktop's caption, text and buttons; the program thread waits
// for the answer; Yes goes on, No (a key) ends the program and the page says so.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser } from './lib/browser.mjs';
import { dialogState, openSite, settledScreen, waitForDialog } from './lib/page-helpers.mjs';
import { siteFolder } from './lib/site.mjs';
import { startStaticServer } from './lib/static-server.mjs';

const program = new URL('../../build-web/program/error-box-program/', import.meta.url).pathname;
if (!existsSync(path.join(program, 'micrometro.wasm'))) {
  throw new Error(`${program} is missing: build the target web_error_box_program`);
}

describe('the error box', { timeout: 180_000 }, () => {
  let folder;
  let server;
  let browser;
  let page;

  before(async () => {
    folder = mkdtempSync(path.join(os.tmpdir(), 'micrometro-error-box-'));
    cpSync(siteFolder, folder, { recursive: true });
    for (const file of ['micrometro.js', 'micrometro.worker.js', 'micrometro.wasm']) {
      cpSync(path.join(program, file), path.join(folder, file));
    }
    // This time served with the isolation headers, as a configured school server does.
    server = await startStaticServer(folder, { isolation: true });
    browser = await launchBrowser();
    page = await browser.context.newPage();
    await openSite(page, `${server.url}?scale=1`);
  });
  after(async () => {
    await browser?.close();
    await server?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  test('Yes with the mouse goes on; No with a key ends the program', async () => {
    const expected = {
      open: true,
      caption: 'Unhandled Error #5 - micrometro',
      buttons: ['Sì', 'No'],
    };
    await waitForDialog(page, true);
    const first = await dialogState(page);
    assert.deepEqual({ open: first.open, caption: first.caption, buttons: first.buttons }, expected);
    assert.match(first.text, /Illegal function call/);
    assert.match(first.text, /Continue\?/);
    // The program thread is waiting: nothing after the error has been written yet.
    const waiting = await settledScreen(page, (s) => s.includes('PRIMO ERRORE'));
    assert.doesNotMatch(waiting.rows.join('\n'), /DOPO/);

    // The second box follows at once, too soon to see the first one closed.
    await page.click('#message-box [data-answer="yes"]');
    await settledScreen(page, (s) => s.includes('DOPO IL PRIMO ERRORE'));
    await waitForDialog(page, true);
    const second = await dialogState(page);
    assert.equal(second.caption, expected.caption);

    await page.keyboard.press('n');
    await page.waitForSelector('body[data-state="ended"]', { timeout: 10_000 });
    assert.equal(await page.locator('#status .status-text').textContent(), 'Il programma è terminato.');
    const end = await settledScreen(page, (s) => s.includes('DOPO IL PRIMO ERRORE'));
    assert.doesNotMatch(end.rows.join('\n'), /DOPO IL SECONDO ERRORE/);
  });
});
