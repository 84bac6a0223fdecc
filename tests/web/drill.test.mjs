// The real drill in Chromium, on a plain static server without special headers: its
// screens equal the desktop's pixel for pixel (the canvas at ?scale=1 against frames of
// the headless program and reading screens drawn by the desktop runtime), a whole
// exercise played with keys of an Italian keyboard, the statistics, the printed page (its
// glyphs, its PDF file and the print view's PDF), and the end of the program.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser } from './lib/browser.mjs';
import {
  frameCount,
  openSite,
  pdfPageCount,
  settledScreen,
  typeLayoutKey,
  waitForNewFrame,
} from './lib/page-helpers.mjs';
import { encodePng } from './lib/png.mjs';
import { lastFrameWhere, playHeadless, readingReference } from './lib/references.mjs';
import { pageRows, pictureDifference } from './lib/screen-text.mjs';
import { siteFolder } from './lib/site.mjs';
import { startStaticServer } from './lib/static-server.mjs';

const failedPictures = new URL('../../build-web/test-output/', import.meta.url).pathname;

// Keys of an Italian keyboard, as Chromium reports them.
const italian = {
  oGrave: { key: 'ò', code: 'Semicolon' },
  plus: { key: '+', code: 'BracketRight' },
  star: { key: '*', code: 'BracketRight', shiftKey: true },
  minus: { key: '-', code: 'Slash' },
  slash: { key: '/', code: 'Digit7', shiftKey: true },
};

// The canvas must equal the reference exactly; a differing pair is kept for a look.
function assertSamePicture(actual, expected, name) {
  const difference = pictureDifference(actual, expected);
  if (difference.count !== 0) {
    mkdirSync(failedPictures, { recursive: true });
    writeFileSync(path.join(failedPictures, `${name}-canvas.png`), encodePng(actual));
    writeFileSync(path.join(failedPictures, `${name}-desktop.png`), encodePng(expected));
  }
  assert.equal(
    difference.count,
    0,
    `${name}: ${difference.count} pixels differ from the desktop's, first at ${difference.first} (pictures in ${failedPictures})`,
  );
}

// "MISURA DA IMPOSTARE: 12.34" -> its text and its whole millimetres and hundredths.
function measurementOf(screen) {
  const match = screen.rows.join('\n').match(/MISURA DA IMPOSTARE: *([0-9]*\.?[0-9]*)/);
  assert.ok(match, `no measurement on the screen:\n${screen.rows.join('\n')}`);
  const hundredths = Math.round(Number(match[1]) * 100);
  return { text: match[1], mm: Math.floor(hundredths / 100), hundredths: hundredths % 100 };
}

describe('the drill in the browser', { timeout: 600_000 }, () => {
  let references;
  let server;
  let browser;
  let page;
  const has = (text) => (screen) => screen.includes(text);

  // Presses keys and waits for the picture to change after each (every setting key
  // redraws the reading screen).
  async function pressEach(keys) {
    for (const key of keys) {
      const frames = await frameCount(page);
      if (typeof key === 'string') await page.keyboard.press(key);
      else await typeLayoutKey(page, key);
      await waitForNewFrame(page, frames);
    }
  }

  before(async () => {
    // The same keys as the page gets below, up to the exit question, which ends it.
    references = await playHeadless('x n i c o l x Backspace ò Enter s + F1 S x');
    server = await startStaticServer(siteFolder);
    browser = await launchBrowser({ viewport: { width: 1280, height: 900 } });
    page = await browser.context.newPage();
    await openSite(page, `${server.url}?scale=1`);
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test('title, name, count and exit-question screens are the desktop\'s', async () => {
    const titleText = has('PER  TERMINARE PREMERE  F1');
    assertSamePicture(
      await settledScreen(page, titleText),
      lastFrameWhere(references, titleText),
      'title',
    );
    // ?scale=1: one canvas pixel per screen pixel.
    const css = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return [r.width, r.height];
    });
    assert.deepEqual(css, [640, 350]);

    await page.keyboard.press('x');
    for (const key of ['n', 'i', 'c', 'o', 'l', 'x', 'Backspace']) await page.keyboard.press(key);
    await typeLayoutKey(page, italian.oGrave);
    const typedName = (s) => s.includes('NOME ALUNNO:NICOLò') && !s.includes('CONFERMI');
    assertSamePicture(await settledScreen(page, typedName), lastFrameWhere(references, typedName), 'name');

    await page.keyboard.press('Enter');
    const confirmName = (s) => s.includes('NOME ALUNNO:NICOLò') && s.includes('CONFERMI ? [S/N]');
    assertSamePicture(
      await settledScreen(page, confirmName),
      lastFrameWhere(references, confirmName),
      'name-confirmation',
    );

    await page.keyboard.press('s');
    await typeLayoutKey(page, italian.plus);
    // The marker under "[ 20 ]".
    const countAt20 = (s) => s.includes('NUMERO LETTURE') && /\n {28}\^\^/.test(s);
    assertSamePicture(
      await settledScreen(page, countAt20),
      lastFrameWhere(references, (s) => s.includes('NUMERO LETTURE') && !s.includes('Vuoi')),
      'count',
    );

    await page.keyboard.press('F1');
    const question = (s) => s.includes('Vuoi VERAMENTE uscire? ([S/N]') && !s.includes('Press any key');
    assertSamePicture(await settledScreen(page, question), lastFrameWhere(references, question), 'exit-question');
    // No: the count choice goes on; the keypad's "-" takes the marker back to 10.
    await page.keyboard.press('n');
    await page.keyboard.press('NumpadSubtract');
    await page.keyboard.press('s');
  });

  // The readings: the measurement is read off the canvas; every reading is set with the
  // main keys of an Italian keyboard and the keypad, and the 3rd, 6th and 9th are left
  // wrong with "/" or "-" (the setting then stands one hundredth below the whole
  // millimetres). The first and the third are compared with the desktop's screen.
  const readings = [];
  test('an exercise of ten readings, set with Italian and keypad keys', async () => {
    const wrongKeys = { 3: italian.slash, 6: 'NumpadDivide', 9: italian.minus };
    const tensKeys = [italian.star, 'NumpadMultiply'];
    const unitKeys = [italian.plus, 'NumpadAdd', '+'];
    for (let reading = 1; reading <= 10; ++reading) {
      const right = readings.filter((r) => r.right).length;
      const wrong = readings.length - right;
      const status = (s) =>
        new RegExp(`MISURA N°: ${reading} .*RISPOSTE ESATTE: ${right} .*RISPOSTE ERRATE: ${wrong}`).test(s) &&
        s.includes('MISURA DA IMPOSTARE:');
      const start = await settledScreen(page, status);
      const target = measurementOf(start);
      const values = { reading, right, wrong, target };
      if (reading === 1) {
        const setting = { mm: target.mm, hundredths: 0 };
        assertSamePicture(start, readingReference({ ...values, setting }), 'reading-start');
      }

      let setting;
      if (wrongKeys[reading]) {
        await pressEach([wrongKeys[reading]]);
        setting = { mm: target.mm - 1, hundredths: 99 };
      } else {
        const tens = Math.floor(target.hundredths / 10);
        const units = target.hundredths % 10;
        await pressEach([
          ...Array.from({ length: tens }, (_, i) => tensKeys[i % tensKeys.length]),
          ...Array.from({ length: units }, (_, i) => unitKeys[i % unitKeys.length]),
        ]);
        setting = { mm: target.mm, hundredths: target.hundredths };
      }
      if (reading === 1 || reading === 3) {
        const set = await settledScreen(page, status);
        assertSamePicture(set, readingReference({ ...values, setting }), `reading-${reading}-set`);
      }

      await page.keyboard.press('c');
      await settledScreen(page, has('CONFERMI ? [S/N]'));
      await page.keyboard.press('s');
      const verdict = await settledScreen(page, has('PREMI UN TASTO PER CONTINUARE'));
      const isRight = !wrongKeys[reading];
      assert.match(verdict.rows.join('\n'), isRight ? /RISPOSTA ESATTA/ : /RISPOSTA ERRATA/);
      const answer = isRight ? target.text : verdict.rows.join('\n').match(/LA RISPOSTA: *([0-9.]+)/)[1];
      readings.push({ right: isRight, target: target.text, answer });
      await page.keyboard.press('x');
    }
  });

  test('the statistics list every reading under the accented name', async () => {
    const statistics = await settledScreen(page, has('STAMPARE I RISULTATI?'));
    const text = statistics.rows.join('\n');
    assert.match(text, /STATISTICHE/);
    assert.match(text, /NUMERO LETTURE: +10 +NUMERO ERRORI: +3/);
    assert.match(text, /NOME: *NICOLò/);
    const listed = (r) => new RegExp(`${r.answer.replace('.', '\\.')} *» *${r.target.replace('.', '\\.')}`);
    for (const r of readings) assert.match(text, listed(r));
    assert.equal(readings.length, 10);
  });

  test('the printed report: its glyphs, its PDF file and the print view as PDF', async () => {
    await page.keyboard.press('s');
    // The page goes out after ten seconds without printer output.
    await page.waitForSelector('#printed-pages li', { timeout: 40_000 });
    assert.equal(await page.locator('#printed-pages li').count(), 1);

    // The page's own pixels, read with the 8x16 glyphs the printer page uses.
    const printed = await page.evaluate(async () => {
      const image = document.querySelector('#printed-pages .preview');
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
      return { width: canvas.width, height: canvas.height, data: Array.from(data) };
    });
    assert.deepEqual([printed.width, printed.height], [640, 960]);
    const rows = pageRows({ ...printed, data: Uint8Array.from(printed.data) }).join('\n');
    assert.match(rows, /STATISTICHE/);
    assert.match(rows, /NUMERO LETTURE: +10 +NUMERO ERRORI: +3/);
    assert.match(rows, /NOME: *NICOLò/, 'the name with code page 437\'s ò');
    for (const r of readings) assert.ok(rows.includes(r.target), `${r.target} printed`);

    // "Salva PDF": a one-page file.
    const download = page.waitForEvent('download');
    await page.click('#printed-pages li button:text("Salva PDF")');
    const saved = readFileSync(await (await download).path());
    assert.equal(saved.subarray(0, 5).toString(), '%PDF-');
    assert.equal(pdfPageCount(saved), 1);

    // Printing the web page: the print view, one A4 sheet holding the report's text.
    await page.emulateMedia({ media: 'print' });
    const pdf = await page.pdf({ preferCSSPageSize: true });
    await page.emulateMedia({ media: 'screen' });
    assert.equal(pdfPageCount(pdf), 1);
    const folder = mkdtempSync(path.join(os.tmpdir(), 'micrometro-print-'));
    try {
      writeFileSync(path.join(folder, 'print.pdf'), pdf);
      const text = execFileSync('pdftotext', ['-layout', path.join(folder, 'print.pdf'), '-'], {
        encoding: 'utf8',
      });
      assert.match(text, /STATISTICHE/);
      assert.match(text, /NUMERO LETTURE: +10 +NUMERO ERRORI: +3/);
      assert.match(text, /NOME: *NICOLò/);
      assert.match(text, /RISPOSTE ESATTE: risposta > misura/);
      for (const r of readings) assert.ok(text.includes(r.target), `${r.target} in the PDF's text`);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
    await page.click('#screen');
  });

  test('the exit question ends the program: the end page offers a new start', async () => {
    await settledScreen(page, has('PER  TERMINARE PREMERE  F1'));
    await page.keyboard.press('F1');
    await settledScreen(page, has('Vuoi VERAMENTE uscire?'));
    await page.keyboard.press('s');
    await settledScreen(page, has('Press any key to continue'));
    await page.keyboard.press('x');
    await page.waitForSelector('body[data-state="ended"]', { timeout: 10_000 });
    assert.equal(await page.locator('#status .status-text').textContent(), 'Il programma è terminato.');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
    // The printed page stays listed.
    assert.equal(await page.locator('#printed-pages li').count(), 1);
    await page.click('#restart');
    await page.waitForFunction(
      () => document.body?.dataset.state === 'running' && Number(document.getElementById('screen')?.dataset.frames) > 0,
      null,
      { timeout: 30_000 },
    );
    await settledScreen(page, has('PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO'));
    // The new start lists the page again: a copy was kept in the site's storage.
    await page.waitForSelector('#printed-pages li', { timeout: 20_000 });
    assert.equal(await page.locator('#printed-pages li').count(), 1);
  });
});
