// The page as a class uses it on a 1366x768 laptop, with the real drill: the screen at 2x
// at least (the panel folded away), the fill choice, the keyboard back on the screen after
// every button, the browser's own keys left to it, the question before leaving an
// exercise, the two drill faults (control keys in a name; F1 then "N" on every screen,
// each screen compared with the one before F1), a printed page that survives a reload 3 s
// after "S", the list of printed pages (student, date and time, newest first, removal,
// hundreds of pages), exercise numbers going on across visits, and "Salva PDF" with its
// text and title.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser } from './lib/browser.mjs';
import { frameCount, openSite, readCanvas, settledScreen, typeLayoutKey, waitForNewFrame } from './lib/page-helpers.mjs';
import { pictureDifference } from './lib/screen-text.mjs';
import { siteFolder } from './lib/site.mjs';
import { startStaticServer } from './lib/static-server.mjs';

const has = (text) => (screen) => screen.includes(text);

async function canvasBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { width: r.width, height: r.height, panel: document.body.dataset.panel };
  });
}

const focusedId = (page) => page.evaluate(() => document.activeElement?.id ?? '');

// Dispatches a keydown on the canvas and tells whether the page blocked its default.
async function blocked(page, init) {
  return page.evaluate((init) => {
    const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
    document.getElementById('screen').dispatchEvent(event);
    document.getElementById('screen').dispatchEvent(new KeyboardEvent('keyup', { bubbles: true, cancelable: true, ...init }));
    return event.defaultPrevented;
  }, init);
}

async function asksBeforeLeaving(page) {
  return page.evaluate(() => {
    const event = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(event);
    return event.defaultPrevented;
  });
}

// Presses a key and waits for the program's next frame.
async function press(page, key) {
  const frames = await frameCount(page);
  await page.keyboard.press(key);
  await waitForNewFrame(page, frames);
}

// F1, then "N": the canvas must be the very picture it was before F1.
async function exitAndBack(page, what) {
  await page.waitForTimeout(300);
  const before = await readCanvas(page);
  await press(page, 'F1');
  await settledScreen(page, has('Vuoi VERAMENTE uscire?'));
  await press(page, 'n');
  const back = await settledScreen(page, (s) => !s.includes('Vuoi VERAMENTE'));
  const difference = pictureDifference(back, before);
  assert.equal(difference.count, 0, `${what}: ${difference.count} pixels differ after "N", first at ${difference.first}`);
}

// Runs in the page: the rows and counter of the site's storage.
async function storedRows(page) {
  return page.evaluate(async () => {
    const db = await new Promise((resolve, reject) => {
      const r = indexedDB.open('micrometro', 1);
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
    const all = await new Promise((resolve) => {
      const r = db.transaction('records').objectStore('records').getAll();
      r.onsuccess = () => resolve(r.result);
    });
    const files = await new Promise((resolve) => {
      const r = db.transaction('files').objectStore('files').getAllKeys();
      r.onsuccess = () => resolve(r.result);
    });
    db.close();
    return { rows: all.map((record) => record.text).join(''), files };
  });
}

describe('the page in a class, on a 1366x768 laptop', { timeout: 900_000 }, () => {
  let server;
  let browser;
  let page;

  before(async () => {
    server = await startStaticServer(siteFolder);
    browser = await launchBrowser({ viewport: { width: 1366, height: 768 } });
    page = await browser.context.newPage();
    await openSite(page, server.url);
    await settledScreen(page, has('PER  TERMINARE PREMERE  F1'));
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test('the screen first: 2x with the panel folded away, and the fill choice', async () => {
    const laptop = await canvasBox(page);
    assert.deepEqual(laptop, { width: 1280, height: 700, panel: 'collapsed' });
    assert.equal(await page.locator('#panel-toggle').isVisible(), true);
    assert.equal(await page.locator('#side').isVisible(), false);

    // 1366x657: 2x does not fit, and 1x leaves room for the panel; "Adatta allo schermo"
    // fills the height, the panel folding away.
    await page.setViewportSize({ width: 1366, height: 657 });
    await page.waitForTimeout(200);
    assert.deepEqual(await canvasBox(page), { width: 640, height: 350, panel: 'beside' });
    await page.click('#fill-screen');
    assert.equal(await focusedId(page), 'screen', 'the keyboard is back on the screen');
    await page.waitForTimeout(200);
    const filled = await canvasBox(page);
    assert.ok(Math.abs(filled.height - 657) < 1 && filled.panel === 'collapsed', `filled: ${JSON.stringify(filled)}`);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).imageRendering), 'pixelated');
    await page.click('#panel-toggle');
    assert.equal(await page.locator('#side').isVisible(), true);
    assert.equal(await focusedId(page), 'screen');
    await page.click('#fill-screen');
    assert.equal(await focusedId(page), 'screen');
    await page.setViewportSize({ width: 1366, height: 768 });
    await page.waitForTimeout(200);
    assert.equal((await canvasBox(page)).width, 1280);
  });

  test('keys the drill does not use are the browser\'s, the drill\'s keys the program\'s', async () => {
    const browserKeys = [
      { key: 'l', code: 'KeyL', ctrlKey: true },
      { key: 'd', code: 'KeyD', altKey: true },
      { key: 'F6', code: 'F6' },
      { key: 'f', code: 'KeyF', ctrlKey: true },
      { key: 's', code: 'KeyS', ctrlKey: true },
      { key: 'd', code: 'KeyD', ctrlKey: true },
      { key: 'h', code: 'KeyH', ctrlKey: true },
      { key: 'j', code: 'KeyJ', ctrlKey: true },
      { key: 'u', code: 'KeyU', ctrlKey: true },
      { key: 'ArrowLeft', code: 'ArrowLeft', altKey: true },
      { key: 'ArrowRight', code: 'ArrowRight', altKey: true },
      { key: 'Tab', code: 'Tab' },
      { key: 'Tab', code: 'Tab', shiftKey: true },
      { key: 'F5', code: 'F5' },
      { key: 'r', code: 'KeyR', ctrlKey: true },
    ];
    const frames = await frameCount(page);
    for (const init of browserKeys) assert.equal(await blocked(page, init), false, JSON.stringify(init));
    await page.waitForTimeout(300);
    assert.equal(await frameCount(page), frames, 'the program saw none of them');
    // The drill's own keys (the title takes any key, so they go last, from the name on).
    await page.keyboard.press('x');
    await settledScreen(page, has('NOME ALUNNO:'));
    for (const init of [
      { key: 'a', code: 'KeyA' },
      { key: 'Backspace', code: 'Backspace' },
      { key: '+', code: 'NumpadAdd' },
      { key: 'Backspace', code: 'Backspace' },
      { key: 'ArrowUp', code: 'ArrowUp' },
    ]) {
      assert.equal(await blocked(page, init), true, JSON.stringify(init));
    }
    assert.equal(await blocked(page, { key: 'F1', code: 'F1' }), true);
    await settledScreen(page, has('Vuoi VERAMENTE uscire?'));
    await press(page, 'n');
  });

  test('control keys never enter a name; F1 then N gives every screen back', async () => {
    // Earlier visits' rows: this exercise's number comes after theirs.
    await page.evaluate(async () => {
      const db = await new Promise((resolve) => {
        const r = indexedDB.open('micrometro', 1);
        r.onsuccess = () => resolve(r.result);
      });
      const transaction = db.transaction(['records', 'headers'], 'readwrite');
      const file = '/documenti/Micrometro/risultati.csv';
      transaction.objectStore('headers').put('\uFEFFData;Ora;Alunno;Esercizio\r\n', file);
      transaction.objectStore('records').add({ file, text: '2026-12-01;09:00:00;BIANCHI;7;10;1;1,00;1,00;ESATTA\r\n' });
      await new Promise((resolve) => {
        transaction.oncomplete = resolve;
      });
      db.close();
    });
    await settledScreen(page, (s) => /NOME ALUNNO:$/m.test(s));
    assert.equal(await asksBeforeLeaving(page), true, 'the exercise has begun');
    // A reload now asks first; staying keeps the exercise.
    const asked = new Promise((resolve) => {
      page.once('dialog', async (dialog) => {
        await dialog.dismiss();
        resolve(dialog.type());
      });
    });
    await page.evaluate(() => setTimeout(() => location.reload()));
    assert.equal(await asked, 'beforeunload');
    for (const key of ['r', 'o', 'Control+l', 'Control+c', 'Escape', 's']) await page.keyboard.press(key);
    await page.keyboard.press('Tab'); // the browser's: the focus goes to the page's buttons
    assert.notEqual(await focusedId(page), 'screen');
    await page.click('#screen');
    await page.keyboard.press('s');
    await typeLayoutKey(page, { key: 'ò', code: 'Semicolon' });
    await settledScreen(page, (s) => /NOME ALUNNO:ROSSò$/m.test(s));
    await exitAndBack(page, 'name entry');
    await page.keyboard.press('Enter');
    await settledScreen(page, has('CONFERMI ? [S/N]'));
    await press(page, 's');
    await settledScreen(page, has('NUMERO LETTURE'));
    await exitAndBack(page, 'count choice');
    await press(page, 's');
    for (let reading = 1; reading <= 10; ++reading) {
      await settledScreen(page, (s) => new RegExp(`MISURA N°: ${reading} `).test(s) && /MISURA DA IMPOSTARE: *[0-9]/.test(s));
      if (reading === 1) {
        await press(page, '-');
        await exitAndBack(page, 'reading');
      }
      await press(page, 'c');
      await settledScreen(page, has('CONFERMI ? [S/N]'));
      await press(page, 's');
      await settledScreen(page, has('PREMI UN TASTO PER CONTINUARE'));
      if (reading === 1) await exitAndBack(page, 'verdict');
      await press(page, 'x');
    }
    const statistics = await settledScreen(page, has('STAMPARE I RISULTATI?'));
    assert.match(statistics.rows[0], /STATISTICHE/);
    assert.match(statistics.rows[3], /NOME:ROSSò$/);
    await exitAndBack(page, 'statistics and print question');
    assert.equal(await asksBeforeLeaving(page), false, 'the exercise is kept');
    await page.waitForFunction(() => !document.getElementById('results-csv').hidden, null, { timeout: 10_000 });
    const { rows } = await storedRows(page);
    assert.equal((rows.match(/;ROSSò;8;10;/g) ?? []).length, 10, `the exercise after number 7:\n${rows}`);
  });

  test('the keyboard goes back to the screen after the results button', async () => {
    await page.click('#panel-toggle');
    const download = page.waitForEvent('download');
    await page.click('#results-csv');
    await download;
    assert.equal(await focusedId(page), 'screen');
    await page.click('#panel-close');
    // Enter and Space now reach the program, not the button.
    assert.equal(await blocked(page, { key: 'Enter', code: 'Enter' }), true);
  });

  let saved;
  test('a page printed 3 s before a reload is listed after it, with student, date and time', async () => {
    await press(page, 's'); // print: the page waits ten seconds for more output
    await page.waitForTimeout(3000);
    assert.equal(await page.locator('#printed-pages li').count(), 0, 'not sent yet');
    await openSite(page, server.url);
    await page.waitForSelector('#printed-pages li', { state: 'attached', timeout: 20_000 });
    // The student as the report names it (the kept file's name has only plain letters).
    await page.waitForFunction(() => document.querySelector('#printed-pages .page-student').textContent === 'ROSSò');
    const items = await page.locator('#printed-pages li').allTextContents();
    assert.equal(items.length, 1);
    const now = new Date();
    const today = `${String(now.getDate()).padStart(2, '0')}/${String(now.getMonth() + 1).padStart(2, '0')}/${now.getFullYear()}`;
    assert.ok(items[0].includes(today), items[0]);
    const { files } = await storedRows(page);
    assert.equal(files.filter((f) => /\/stampe\/[0-9-]+_[0-9-]+_ROSSo\.png$/.test(f)).length, 1, files.join('\n'));

    // "Salva PDF": named like the kept picture, the report as text, the title readable.
    await page.click('#panel-toggle');
    const download = page.waitForEvent('download');
    await page.click('#printed-pages li button:text("Salva PDF")');
    const file = await download;
    assert.match(file.suggestedFilename(), /^[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}_ROSSo\.pdf$/);
    saved = readFileSync(await file.path());
    assert.equal(await focusedId(page), 'screen');
  });

  test('the saved PDF holds the report\'s text and its title', () => {
    const folder = mkdtempSync(path.join(os.tmpdir(), 'micrometro-saved-'));
    try {
      const file = path.join(folder, 'saved.pdf');
      writeFileSync(file, saved);
      const text = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
      assert.match(text, /STATISTICHE/);
      assert.match(text, /NUMERO LETTURE: +10 +NUMERO ERRORI: +10/);
      assert.match(text, /NOME:ROSSò/);
      const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
      assert.match(info, /^Title:\s+Micrometro - ROSSò$/m);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test('the print view keeps a margin that every printer prints', async () => {
    await page.emulateMedia({ media: 'print' });
    const pdf = await page.pdf({ preferCSSPageSize: true });
    await page.emulateMedia({ media: 'screen' });
    const folder = mkdtempSync(path.join(os.tmpdir(), 'micrometro-margins-'));
    try {
      writeFileSync(path.join(folder, 'print.pdf'), pdf);
      // 1 pixel a millimetre: the ink's bounding box.
      execFileSync('pdftoppm', ['-r', '25.4', '-gray', '-singlefile', path.join(folder, 'print.pdf'), path.join(folder, 'sheet')]);
      const pgm = readFileSync(path.join(folder, 'sheet.pgm'));
      const header = pgm.toString('latin1', 0, 20).match(/^P5\s+(\d+)\s+(\d+)\s+255\s/);
      const [w, h] = [Number(header[1]), Number(header[2])];
      let [left, top, right, bottom] = [w, h, -1, -1];
      for (let y = 0; y < h; ++y) {
        for (let x = 0; x < w; ++x) {
          if (pgm[header[0].length + y * w + x] < 128) {
            left = Math.min(left, x);
            right = Math.max(right, x);
            top = Math.min(top, y);
            bottom = Math.max(bottom, y);
          }
        }
      }
      assert.ok(right > left, 'the sheet has ink');
      for (const [edge, mm] of Object.entries({ left, top, right: w - 1 - right, bottom: h - 1 - bottom })) {
        assert.ok(mm >= 5, `ink ${mm} mm from the ${edge} edge`);
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test('hundreds of pages: the latest at once, newest first, the rest on demand, removal asked', async () => {
    // 300 kept pages of earlier weeks.
    await page.evaluate(async () => {
      const canvas = new OffscreenCanvas(640, 960);
      const context = canvas.getContext('2d');
      context.fillStyle = '#fff';
      context.fillRect(0, 0, 640, 960);
      context.fillStyle = '#000';
      context.fillRect(40, 40, 200, 16);
      const png = await canvas.convertToBlob({ type: 'image/png' });
      const db = await new Promise((resolve) => {
        const r = indexedDB.open('micrometro', 1);
        r.onsuccess = () => resolve(r.result);
      });
      const transaction = db.transaction('files', 'readwrite');
      for (let i = 0; i < 300; ++i) {
        const day = new Date(2026, 9, 1, 8, 0, 0);
        day.setMinutes(day.getMinutes() + i * 97);
        const two = (n) => String(n).padStart(2, '0');
        const stem = `${day.getFullYear()}-${two(day.getMonth() + 1)}-${two(day.getDate())}_${two(day.getHours())}-${two(day.getMinutes())}-00_ALUNNO_${i}`;
        transaction.objectStore('files').put({ path: `/documenti/Micrometro/stampe/${stem}.png`, bytes: png });
      }
      await new Promise((resolve) => {
        transaction.oncomplete = resolve;
      });
      db.close();
    });
    await openSite(page, server.url);
    await page.waitForFunction(() => document.querySelectorAll('#printed-pages li').length >= 20, null, { timeout: 20_000 });
    // The page marks the moment its list is filled.
    const filled = await page.evaluate(
      () =>
        performance.getEntriesByName('printed-pages-listed')[0].startTime -
        performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd,
    );
    assert.ok(filled < 1000, `the list filled ${filled.toFixed(0)} ms after the page loaded`);
    await page.click('#panel-toggle');
    await page.waitForFunction(() => document.querySelector('#printed-pages .page-student').textContent === 'ROSSò');
    const listed = await page.locator('#printed-pages li .page-student').allInnerTexts();
    assert.equal(listed.length, 20);
    assert.deepEqual(listed.slice(0, 3), ['ROSSò', 'ALUNNO 299', 'ALUNNO 298'], 'newest first');
    // The results button stays in view above a list this long.
    const csv = await page.locator('#results-csv').boundingBox();
    assert.ok(csv && csv.y + csv.height <= 768, `the results button at ${JSON.stringify(csv)}`);
    assert.match(await page.locator('#more-pages').innerText(), /281/);
    await page.click('#more-pages');
    assert.equal(await page.locator('#printed-pages li').count(), 40);
    assert.equal(await focusedId(page), 'screen');

    // One page removed, after its question: "No" keeps it, "Sì" removes it for good.
    const second = page.locator('#printed-pages li').nth(1);
    await second.locator('button:text("Elimina")').click();
    await page.click('#message-box [data-answer="no"]');
    assert.equal(await page.locator('#printed-pages li').count(), 40);
    await second.locator('button:text("Elimina")').click();
    assert.match(await page.locator('#message-box .text').innerText(), /ALUNNO 299/);
    await page.click('#message-box [data-answer="yes"]');
    await page.waitForFunction(() => !document.querySelector('#printed-pages').innerText.includes('ALUNNO 299'));
    await page.waitForTimeout(300);
    assert.equal((await storedRows(page)).files.some((f) => f.endsWith('_ALUNNO_299.png')), false);

    // All of them, after their question.
    await page.click('#remove-all');
    assert.match(await page.locator('#message-box .text').innerText(), /300/);
    await page.click('#message-box [data-answer="yes"]');
    await page.waitForFunction(() => document.querySelectorAll('#printed-pages li').length === 0);
    await page.waitForTimeout(500);
    assert.equal((await storedRows(page)).files.filter((f) => f.includes('/stampe/')).length, 0);
    assert.equal(await focusedId(page), 'screen');
  });
});
