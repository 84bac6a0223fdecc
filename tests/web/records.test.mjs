// What the browser keeps for the teacher, in the real drill: the rows of an exercise in the
// site's own storage, offered by "Scarica risultati (CSV)" as the desktop writes them, and
// the printed page kept there too: after a reload it is back in "Pagine stampate", pixel
// for pixel the page that was printed, and the rows can still be downloaded.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { launchBrowser } from './lib/browser.mjs';
import { openSite, settledScreen } from './lib/page-helpers.mjs';
import { siteFolder } from './lib/site.mjs';
import { startStaticServer } from './lib/static-server.mjs';

const header =
  '\uFEFFData;Ora;Alunno;Esercizio;Letture;Lettura;Misura da impostare (mm);Impostazione (mm);Esito;' +
  'Aiuto;Errore;Compito\r\n';

// The preview picture of each listed printed page, as RGBA bytes.
async function listedPages(page) {
  return page.evaluate(async () => {
    const pages = [];
    for (const image of document.querySelectorAll('#printed-pages .preview')) {
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
      pages.push({ width: canvas.width, height: canvas.height, data: Array.from(data) });
    }
    return pages;
  });
}

// The parts of a wrong setting as the results file names them.
function errorParts(target, setting) {
  const parts = [];
  if (Math.floor(target / 100) !== Math.floor(setting / 100)) parts.push('MM');
  if ((target % 100 >= 50) !== (setting % 100 >= 50)) parts.push('MEZZO MM');
  if (target % 50 !== setting % 50) parts.push('CENTESIMI');
  return parts.join('+');
}

async function downloadResults(page) {
  const download = page.waitForEvent('download');
  await page.click('#results-csv');
  const saved = await download;
  assert.equal(saved.suggestedFilename(), 'risultati.csv');
  return readFileSync(await saved.path()).toString('utf8');
}

describe('the teacher\'s records in the browser', { timeout: 600_000 }, () => {
  let server;
  let browser;
  let page;
  const has = (text) => (screen) => screen.includes(text);

  before(async () => {
    server = await startStaticServer(siteFolder);
    browser = await launchBrowser({ viewport: { width: 1280, height: 900 } });
    page = await browser.context.newPage();
    await openSite(page, `${server.url}?scale=1`);
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  const targets = [];
  let errors = 0;
  let printed;
  test('an exercise: its rows to download and its printed page', async () => {
    assert.equal(await page.locator('#results-csv').isHidden(), true, 'no rows yet');
    await settledScreen(page, has('PER  TERMINARE PREMERE  F1'));
    for (const key of ['x', 'v', 'e', 'r', 'd', 'i', 'Enter', 's', 's']) await page.keyboard.press(key);
    // Each reading confirmed at the measurement's whole millimetres.
    for (let reading = 1; reading <= 10; ++reading) {
      const start = await settledScreen(
        page,
        (s) => new RegExp(`MISURA N°: ${reading} `).test(s) && /MISURA DA IMPOSTARE: *[0-9]/.test(s),
      );
      const shown = start.rows.join('\n').match(/MISURA DA IMPOSTARE: *([0-9]*\.?[0-9]*)/)[1];
      targets.push(Math.round(Number(shown) * 100));
      await page.keyboard.press('c');
      await settledScreen(page, has('CONFERMI ? [S/N]'));
      await page.keyboard.press('s');
      await settledScreen(page, has('PREMI UN TASTO PER CONTINUARE'));
      await page.keyboard.press('x');
    }
    const statistics = await settledScreen(page, has('STAMPARE I RISULTATI?'));
    errors = Number(statistics.rows.join('\n').match(/NUMERO ERRORI: +([0-9]+)/)[1]);
    await page.waitForSelector('#results-csv:not([hidden])', { timeout: 10_000 });

    const text = await downloadResults(page);
    assert.ok(text.startsWith(header), `header: ${JSON.stringify(text.slice(0, 120))}`);
    const rows = text.slice(header.length).split('\r\n');
    assert.equal(rows.pop(), '', 'every row ends with CR LF');
    assert.equal(rows.length, 10);
    const dateOf = (day) =>
      [day.getFullYear(), day.getMonth() + 1, day.getDate()].map((n) => String(n).padStart(2, '0')).join('-');
    // The rows were written a moment ago: today, or yesterday just after midnight.
    const dates = [dateOf(new Date()), dateOf(new Date(Date.now() - 120_000))];
    const comma = (h) => `${Math.floor(h / 100)},${String(h % 100).padStart(2, '0')}`;
    rows.forEach((row, i) => {
      const fields = row.split(';');
      assert.ok(dates.includes(fields[0]), fields[0]);
      assert.match(fields[1], /^[0-9]{2}:[0-9]{2}:[0-9]{2}$/);
      const setting = targets[i] - (targets[i] % 100);
      const verdict = setting === targets[i] ? 'ESATTA' : 'ERRATA';
      const error = verdict === 'ESATTA' ? '' : errorParts(targets[i], setting);
      assert.deepEqual(fields.slice(2), [
        'VERDI', '1', '10', String(i + 1), comma(targets[i]), comma(setting), verdict, 'NESSUNO', error, 'IMPOSTARE',
      ]);
    });
    assert.equal(rows.filter((row) => row.includes(';ERRATA;')).length, errors, 'the errors shown');

    // The keyboard back to the screen after the button's click, then "S": print.
    await page.click('#screen');
    await page.keyboard.press('s');
    // The page goes out after ten seconds without printer output.
    await page.waitForSelector('#printed-pages li', { timeout: 40_000 });
    [printed] = await listedPages(page);
    assert.deepEqual([printed.width, printed.height], [640, 960]);
  });

  test('after a reload the kept page is listed again and the rows still download', async () => {
    // The kept copy is stored while the page is being listed: give it a moment.
    await page.waitForTimeout(2000);
    await openSite(page, `${server.url}?scale=1`);
    await page.waitForSelector('#printed-pages li', { timeout: 20_000 });
    const pages = await listedPages(page);
    assert.equal(pages.length, 1);
    assert.deepEqual([pages[0].width, pages[0].height], [640, 960]);
    assert.ok(
      pages[0].data.every((value, i) => value === printed.data[i]),
      'the kept page is the printed one, pixel for pixel',
    );
    assert.equal(await page.locator('#results-csv').isHidden(), false);
    const text = await downloadResults(page);
    assert.equal(text.slice(header.length).split('\r\n').length - 1, 10);
  });
});
