// The teacher's choices in the browser, with the real drill: ?aiuto=spiegazioni in the
// address gives the explanation screen after a wrong reading; the "Esercizio" selector
// starts the program again with reading items (typed with an Italian keyboard's comma and
// the keypad's separator); the "Aiuto" selector then adds the guided readings, every
// choice kept in the address.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './lib/browser.mjs';
import { openSite, settledScreen, typeLayoutKey } from './lib/page-helpers.mjs';
import { siteFolder } from './lib/site.mjs';
import { startStaticServer } from './lib/static-server.mjs';

const has = (text) => (screen) => screen.includes(text);
const italianComma = { key: ',', code: 'Comma' };
const keypadSeparator = { key: '.', code: 'NumpadDecimal', location: 3 };

describe('help levels and exercises in the browser', { timeout: 300_000 }, () => {
  let server;
  let browser;
  let page;

  before(async () => {
    server = await startStaticServer(siteFolder);
    browser = await launchBrowser({ viewport: { width: 1280, height: 900 } });
    page = await browser.context.newPage();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  // Keys typed before a question stands do not answer it: each waits for its screen.
  async function toFirstReading(name) {
    await settledScreen(page, has('PER  TERMINARE PREMERE  F1'));
    for (const key of ['x', ...name, 'Enter']) await page.keyboard.press(key);
    await settledScreen(page, has('CONFERMI ? [S/N]'));
    await page.keyboard.press('s');
    await settledScreen(page, has('NUMERO LETTURE'));
    await page.keyboard.press('s');
  }

  // Reloads through a selector and waits for the program's first frame.
  async function choose(select, value) {
    await Promise.all([page.waitForEvent('framenavigated'), page.selectOption(select, value)]);
    await page.waitForFunction(() => Number(document.getElementById('screen')?.dataset.frames) > 0, null, {
      timeout: 30_000,
    });
  }

  test('?aiuto=spiegazioni: a wrong reading is explained', async () => {
    await openSite(page, `${server.url}?scale=1&aiuto=spiegazioni`);
    assert.equal(await page.inputValue('#choice-aiuto'), 'spiegazioni');
    assert.equal(await page.inputValue('#choice-compito'), 'impostare');
    await toFirstReading('rosa');
    for (let reading = 1; ; ++reading) {
      const screen = await settledScreen(page, (s) => new RegExp(`MISURA N°: ${reading} `).test(s));
      const measurement = screen.rows[9].match(/MISURA DA IMPOSTARE: *([0-9.]+)/)[1];
      await page.keyboard.press('c');
      await settledScreen(page, has('CONFERMI ? [S/N]'));
      await page.keyboard.press('s');
      const verdict = await settledScreen(page, has('PREMI UN TASTO PER CONTINUARE'));
      await page.keyboard.press('x');
      if (verdict.rows.join('\n').includes('RISPOSTA ESATTA')) continue; // no hundredths
      const hundredths = Math.round(Number(measurement) * 100);
      const explanation = await settledScreen(page, has('LA MISURA GIUSTA:'));
      const comma = (h) => `${Math.floor(h / 100)},${String(h % 100).padStart(2, '0')}`;
      assert.match(explanation.rows[1], new RegExp(`= ${comma(hundredths)} mm$`));
      assert.equal(
        explanation.rows[3],
        `LA TUA RISPOSTA:   ${Math.floor(hundredths / 100)} mm + 0,00 mm + 0,00 mm = ${comma(
          hundredths - (hundredths % 100),
        )} mm`,
      );
      assert.equal(explanation.rows[16], 'MICROMETRO: MISURA GIUSTA');
      await page.keyboard.press('t');
      await settledScreen(page, has('MICROMETRO: LA TUA IMPOSTAZIONE'));
      await page.keyboard.press('x');
      await settledScreen(page, (s) => new RegExp(`MISURA N°: ${reading + 1} `).test(s));
      break;
    }
  });

  test('the "Esercizio" selector: reading items typed with a comma and the keypad', async () => {
    await choose('#choice-compito', 'leggere');
    assert.equal(new URL(page.url()).searchParams.get('aiuto'), 'spiegazioni');
    assert.equal(new URL(page.url()).searchParams.get('compito'), 'leggere');
    await toFirstReading('rosa');
    await settledScreen(page, has('PREMI >> INVIO << PER CONFERMARE'));
    await page.keyboard.press('1');
    await typeLayoutKey(page, italianComma);
    await page.keyboard.press('2');
    await settledScreen(page, has('LA TUA LETTURA: 1,2_'));
    for (let i = 0; i < 3; ++i) await page.keyboard.press('Backspace');
    await page.keyboard.press('3');
    await typeLayoutKey(page, keypadSeparator);
    await page.keyboard.press('5');
    await settledScreen(page, has('LA TUA LETTURA: 3.5_'));
    await page.keyboard.press('Enter');
    await settledScreen(page, has('CONFERMI ? [S/N]'));
    await page.keyboard.press('s');
    const verdict = await settledScreen(page, has('PREMI UN TASTO PER CONTINUARE'));
    if (!verdict.rows.join('\n').includes('RISPOSTA ESATTA')) {
      await page.keyboard.press('x');
      await settledScreen(page, has('LA TUA RISPOSTA:   3 mm + 0,50 mm + 0,00 mm = 3,50 mm'));
    }
  });

  test('the "Aiuto" selector: guided readings, the exercise kept', async () => {
    await choose('#choice-aiuto', 'guidato');
    assert.equal(new URL(page.url()).searchParams.get('compito'), 'leggere');
    assert.equal(await page.inputValue('#choice-aiuto'), 'guidato');
    await toFirstReading('rosa');
    await settledScreen(page, has('PREMI >> INVIO << PER CONFERMARE'));
    await page.keyboard.press('7');
    await settledScreen(page, has('LA TUA LETTURA: 7 mm + 0,00 mm + 0,00 mm = 7,00 mm'));
  });
});
