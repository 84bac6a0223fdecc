// The page on a phone (390x844, touch): the screen fills the width, the on-screen keys sit
// below it and send the very key events the keyboard sends (held, they repeat), the name
// is typed on the device's keyboard through the page's text field, and a whole exercise
// of ten readings is played with the buttons and the finger on the thimble alone; its
// statistics list every reading as the keys and drags imply. In landscape the keys stand
// beside the screen.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './lib/browser.mjs';
import { frameCount, openSite, readCanvas, settledScreen, waitForNewFrame } from './lib/page-helpers.mjs';
import { pictureDifference } from './lib/screen-text.mjs';
import { siteFolder } from './lib/site.mjs';
import { startStaticServer } from './lib/static-server.mjs';

const has = (text) => (screen) => screen.includes(text);
const button = (key) => `#keypad button[data-key="${key}"]`;

describe('the page on a phone', { timeout: 900_000 }, () => {
  let server;
  let browser;
  let page;

  // Taps an on-screen key and waits for the program's next frame.
  async function tap(key) {
    const frames = await frameCount(page);
    await page.tap(button(key));
    await waitForNewFrame(page, frames);
  }

  // The middle of the drawn thimble's body (picture pixels) at a setting of mm and
  // hundredths: its left edge stands 10 drawing units a millimetre and one a tenth right
  // of 50 (a drawing unit is 639/640 of a pixel).
  function thimbleMiddle(mm, hundredths) {
    const left = 10 * mm + Math.floor((10 + hundredths) / 10) + 50;
    return { x: ((left + 170) * 639) / 640, y: 240 };
  }

  // A finger on the picture point `from`, moved by dy picture pixels (up is negative).
  async function fingerDrag(from, dy) {
    const box = await page.locator('#screen').boundingBox();
    const scale = box.width / 640;
    const start = { x: box.x + from.x * scale, y: box.y + from.y * scale };
    const cdp = await page.context().newCDPSession(page);
    const point = (y) => [{ x: start.x, y, id: 1 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(start.y) });
    for (let i = 1; i <= 6; ++i) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(start.y + (dy * scale * i) / 6) });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
  }

  // The key events the program has been given since the last call: [down, key id, code
  // point] each.
  async function keysGiven() {
    return page.evaluate(() => window.keysGiven.splice(0).map(([down, id, code]) => [down, id, code]));
  }

  before(async () => {
    server = await startStaticServer(siteFolder);
    browser = await launchBrowser({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    page = await browser.context.newPage();
    await openSite(page, server.url);
    await settledScreen(page, has('PER  TERMINARE PREMERE  F1'));
    // Every key event the page hands to the program, as it hands it.
    await page.evaluate(() => {
      const program = window.micrometroProgram;
      // The program's export puts its own function in place at its first call (an event
      // of no key, which the program drops): the one to wrap is that one.
      program._web_key_event(0, 0, 0, 0, 0);
      const give = program._web_key_event;
      window.keysGiven = [];
      program._web_key_event = (...event) => {
        window.keysGiven.push(event);
        return give(...event);
      };
    });
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test('portrait: the screen across the width, the keys below it, large enough for a thumb', async () => {
    const layout = await page.evaluate(() => {
      const canvas = document.getElementById('screen').getBoundingClientRect();
      const keypad = document.getElementById('keypad').getBoundingClientRect();
      const targets = [...document.querySelectorAll('button')]
        .filter((b) => b.checkVisibility())
        .map((b) => ({ name: b.textContent, ...b.getBoundingClientRect().toJSON() }));
      return {
        viewport: document.querySelector('meta[name="viewport"]').content,
        touchAction: getComputedStyle(document.body).touchAction,
        panel: document.body.dataset.panel,
        keypad: document.body.dataset.keypad,
        canvas: canvas.toJSON(),
        keypadTop: keypad.top,
        keypadBottom: keypad.bottom,
        targets,
        scrolls: document.documentElement.scrollHeight > innerHeight,
      };
    });
    assert.match(layout.viewport, /width=device-width/);
    assert.match(layout.viewport, /initial-scale=1/);
    assert.equal(layout.touchAction, 'manipulation', 'no zoom on a double tap');
    assert.equal(layout.panel, 'collapsed');
    assert.equal(layout.keypad, 'below');
    assert.ok(Math.abs(layout.canvas.width - 390) < 0.5, `canvas ${layout.canvas.width} wide`);
    assert.ok(layout.keypadTop >= layout.canvas.bottom && layout.keypadBottom <= 844, 'the keys under the screen, in view');
    assert.equal(layout.scrolls, false);
    assert.equal(layout.targets.filter((t) => t.name.startsWith('+') || t.name.startsWith('−')).length, 4);
    for (const t of layout.targets) assert.ok(t.width >= 44 && t.height >= 44, `${t.name}: ${t.width}x${t.height}`);
  });

  const readings = [];
  test('a whole exercise with the on-screen keys, the name typed on the phone\'s keyboard', async () => {
    await tap('Enter'); // any key leaves the title
    await settledScreen(page, has('NOME ALUNNO:'));
    assert.deepEqual(await keysGiven(), [[1, 23, 0], [0, 23, 0]], 'Invio is the Enter key');
    await page.tap('#screen');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'text-entry', 'the device keyboard comes up');
    await page.keyboard.type('nicolx');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('ò');
    await settledScreen(page, (s) => /NOME ALUNNO:NICOLò$/m.test(s));
    assert.deepEqual(
      (await keysGiven()).filter(([down]) => down === 1).map(([, id, code]) => (id ? `#${id}` : String.fromCodePoint(code))),
      ['n', 'i', 'c', 'o', 'l', 'x', '#26', 'ò'],
      'each character, and Backspace, as keys',
    );
    await tap('Enter');
    await settledScreen(page, has('CONFERMI ? [S/N]'));
    await tap('S');
    await settledScreen(page, has('NUMERO LETTURE'));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', 'the text field let go');
    await tap('S');

    for (let reading = 1; reading <= 10; ++reading) {
      const start = await settledScreen(page, (s) => new RegExp(`MISURA N°: ${reading} `).test(s) && /MISURA DA IMPOSTARE: *[0-9]/.test(s));
      const shown = start.rows.join('\n').match(/MISURA DA IMPOSTARE: *([0-9]*\.?[0-9]*)/)[1];
      const target = Math.round(Number(shown) * 100);
      await keysGiven();
      if (reading === 2) {
        // Held for 700 ms: one press and its repeats (three or four, fewer on a busy machine).
        const cdp = await page.context().newCDPSession(page);
        const box = await page.locator(button('+')).boundingBox();
        const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
        await page.waitForTimeout(700);
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        await page.waitForTimeout(300);
        const presses = (await keysGiven()).filter(([down, , code]) => down === 1 && code === 43).length;
        assert.ok(presses >= 2 && presses <= 8, `${presses} presses of "+" in 700 ms`);
      } else if (reading % 3 === 0) {
        await tap('-'); // one hundredth below the whole millimetres: wrong
      } else if ([4, 7, 10].includes(reading) && target % 10 > 0) {
        // The tenths with the buttons, the hundredths with a finger turning the thimble up.
        const tens = Math.floor((target % 100) / 10);
        for (let i = 0; i < tens; ++i) await tap('*');
        const frames = await frameCount(page);
        await fingerDrag(thimbleMiddle(Math.floor(target / 100), tens * 10), -(6 * (target % 10) + 3));
        await waitForNewFrame(page, frames);
      } else {
        for (let i = 0; i < Math.floor((target % 100) / 10); ++i) await tap('*');
        for (let i = 0; i < target % 10; ++i) await tap('+');
        if (reading === 1) {
          // The buttons' keys are the keyboard's: "+" typed on a keyboard, then taken back.
          const buttons = await keysGiven();
          await page.keyboard.press('+');
          await page.keyboard.press('-');
          await page.waitForTimeout(200);
          const typed = await keysGiven();
          assert.deepEqual(buttons.slice(-2), [[1, 0, 43], [0, 0, 43]]);
          assert.deepEqual(typed.slice(0, 2), [[1, 0, 43], [0, 0, 43]]);
        }
      }
      await tap('C');
      await settledScreen(page, has('CONFERMI ? [S/N]'));
      await tap('S');
      const verdict = await settledScreen(page, has('PREMI UN TASTO PER CONTINUARE'));
      const text = verdict.rows.join('\n');
      const answer = text.match(/LA RISPOSTA: *([0-9.]+)/)?.[1] ?? shown;
      readings.push({ target: shown, answer, right: /RISPOSTA ESATTA/.test(text) });
      if (reading % 3 !== 0 && reading !== 2) assert.ok(readings.at(-1).right, `reading ${reading} was set right`);
      if (reading % 3 === 0) assert.ok(!readings.at(-1).right, `reading ${reading} was left wrong`);
      await tap('Enter');
    }
  });

  test('the statistics list every reading the buttons set', async () => {
    const statistics = await settledScreen(page, has('STAMPARE I RISULTATI?'));
    const text = statistics.rows.join('\n');
    const wrong = readings.filter((r) => !r.right).length;
    assert.match(text, new RegExp(`NUMERO LETTURE: +10 +NUMERO ERRORI: +${wrong}\\b`));
    assert.match(text, /NOME:NICOLò/);
    for (const r of readings) {
      const item = new RegExp(`${r.answer.replace('.', '\\.')} *» *${r.target.replace('.', '\\.')}`);
      assert.match(text, item);
    }
    // "Esci" asks the exit question; "N" gives the statistics back.
    const before = await readCanvas(page);
    await tap('F1');
    await settledScreen(page, has('Vuoi VERAMENTE uscire?'));
    await tap('N');
    const back = await settledScreen(page, has('STAMPARE I RISULTATI?'));
    assert.equal(pictureDifference(back, before).count, 0);
    await tap('N');
    await settledScreen(page, has('PER  TERMINARE PREMERE  F1'));
  });

  test('landscape: the keys beside the screen', async () => {
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForTimeout(300);
    const layout = await page.evaluate(() => {
      const canvas = document.getElementById('screen').getBoundingClientRect();
      const keypad = document.getElementById('keypad').getBoundingClientRect();
      const keys = [...document.querySelectorAll('#keypad button')].map((b) => b.getBoundingClientRect().toJSON());
      return { keypad: document.body.dataset.keypad, canvas: canvas.toJSON(), keypadBox: keypad.toJSON(), keys };
    });
    assert.equal(layout.keypad, 'beside');
    assert.ok(layout.keypadBox.left >= layout.canvas.right - 0.5, 'the keys right of the screen');
    assert.ok(layout.canvas.width >= 640, `canvas ${layout.canvas.width} wide`);
    for (const k of layout.keys) {
      assert.ok(k.width >= 44 && k.height >= 44 && k.bottom <= 390, JSON.stringify(k));
    }
  });
});
