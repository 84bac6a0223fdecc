// The wheel and the thimble in Chromium, on the canvas shown at twice its size: wheel
// events of a notch (deltaY 120), a touchpad's third of a notch (40) and a spin of ten
// notches (1200), with and without Shift; a drag on the drawn thimble with the mouse and
// with a finger; drags elsewhere. After each step the reading screen on the canvas must
// equal the one the desktop draws for the expected setting, so every key is counted.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './lib/browser.mjs';
import { openSite, settledScreen } from './lib/page-helpers.mjs';
import { readingReference } from './lib/references.mjs';
import { pictureDifference } from './lib/screen-text.mjs';
import { siteFolder } from './lib/site.mjs';
import { startStaticServer } from './lib/static-server.mjs';

const scale = 2;

// "MISURA DA IMPOSTARE: 12.34" -> whole millimetres and hundredths.
function measurementOf(screen) {
  const match = screen.rows.join('\n').match(/MISURA DA IMPOSTARE: *([0-9]*\.?[0-9]*)/);
  assert.ok(match, `no measurement on the screen:\n${screen.rows.join('\n')}`);
  const hundredths = Math.round(Number(match[1]) * 100);
  return { mm: Math.floor(hundredths / 100), hundredths: hundredths % 100 };
}

describe('the wheel and the thimble in the browser', { timeout: 300_000 }, () => {
  let server;
  let browser;
  let page;
  let touch;
  let target;
  let setting = 0; // hundredths turned from the start of the reading
  const readingShown = (s) => /MISURA N°: 1 .*RISPOSTE ESATTE: 0 /.test(s) && s.includes('MISURA DA IMPOSTARE:');

  // The page point (CSS pixels) showing the picture point (x, y).
  async function onPage(x, y) {
    const box = await page.locator('#screen').boundingBox();
    return { x: box.x + (x * box.width) / 640, y: box.y + (y * box.height) / 350 };
  }
  // The middle of the thimble's body for the setting: its left edge stands at 10 drawing
  // units a millimetre and one a tenth from 50 (a drawing unit is 639/640 of a pixel).
  function thimbleMiddle() {
    const hundredths = target.mm * 100 + setting;
    const left = 10 * Math.floor(hundredths / 100) + Math.floor((10 + (hundredths % 100)) / 10) + 50;
    return { x: ((left + 170) * 639) / 640, y: 240 };
  }
  // The reading screen as the desktop draws it, `turned` hundredths from the start.
  function reference(turned) {
    const total = target.mm * 100 + turned;
    return readingReference({
      reading: 1,
      right: 0,
      wrong: 0,
      target,
      setting: { mm: Math.floor(total / 100), hundredths: total % 100 },
    });
  }
  // The canvas equals the desktop's reading screen for the expected setting; when it does
  // not, the message says which setting it shows (within 40 hundredths), if any.
  async function expectSetting(turned, what) {
    setting = turned;
    const screen = await settledScreen(page, readingShown, { quietMs: 300 });
    if (pictureDifference(screen, reference(turned)).count === 0) return;
    let shown = 'none near it';
    for (let other = Math.max(-target.mm * 100, turned - 40); other <= turned + 40; ++other) {
      if (pictureDifference(screen, reference(other)).count === 0) shown = `${other < 0 ? '' : '+'}${other}`;
    }
    assert.fail(`${what}: the canvas is not the reading screen at +${turned} hundredths (it shows ${shown})`);
  }
  async function mouseDrag(from, dy) {
    const start = await onPage(from.x, from.y);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x, start.y + (dy * scale) / 2, { steps: 3 });
    await page.mouse.move(start.x, start.y + dy * scale, { steps: 3 });
    await page.mouse.up();
  }
  async function fingerDrag(from, dy) {
    const start = await onPage(from.x, from.y);
    const point = (y) => [{ x: start.x, y, id: 1 }];
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(start.y) });
    for (let i = 1; i <= 6; ++i) {
      await touch.send('Input.dispatchTouchEvent', {
        type: 'touchMove',
        touchPoints: point(start.y + (dy * scale * i) / 6),
      });
    }
    await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  before(async () => {
    server = await startStaticServer(siteFolder);
    browser = await launchBrowser({ viewport: { width: 1600, height: 1000 }, hasTouch: true });
    page = await browser.context.newPage();
    touch = await page.context().newCDPSession(page);
    await openSite(page, `${server.url}?scale=${scale}`);
    await settledScreen(page, (s) => s.includes('PER  TERMINARE PREMERE  F1'));
    for (const key of ['x', 'a', 'Enter', 's', 's']) {
      await page.keyboard.press(key);
      await page.waitForTimeout(150);
    }
    target = measurementOf(await settledScreen(page, readingShown));
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  test('wheel events give exactly one key per 120 units', async () => {
    const middle = await onPage(320, 175);
    await page.mouse.move(middle.x, middle.y);
    await page.mouse.wheel(0, -120);
    await expectSetting(1, 'a notch up (deltaY -120)');
    await page.mouse.wheel(0, -40);
    await page.mouse.wheel(0, -40);
    await expectSetting(1, 'two thirds of a notch (deltaY -40 twice)');
    await page.mouse.wheel(0, -40);
    await expectSetting(2, 'the third third');
    await page.mouse.wheel(0, -1200);
    await expectSetting(12, 'a spin of ten notches (deltaY -1200)');
    await page.mouse.wheel(0, 120);
    await expectSetting(11, 'a notch down (deltaY 120)');
    await page.keyboard.down('Shift');
    await page.mouse.wheel(0, -120);
    await page.keyboard.up('Shift');
    await expectSetting(21, 'a notch up with Shift: "*"');
  });

  test('drags on the thimble with the mouse and a finger; drags elsewhere do nothing', async () => {
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).touchAction), 'none');
    await mouseDrag(thimbleMiddle(), -15);
    await expectSetting(23, 'the mouse 15 picture pixels up');
    await mouseDrag(thimbleMiddle(), 7);
    await expectSetting(22, 'the mouse 7 picture pixels down');
    await fingerDrag(thimbleMiddle(), -27);
    await expectSetting(26, 'a finger 27 picture pixels up');
    assert.deepEqual(
      await page.evaluate(() => [window.scrollX, window.scrollY, window.visualViewport.scale]),
      [0, 0, 1],
      'the page neither scrolled nor zoomed',
    );
    await mouseDrag({ x: 320, y: 60 }, 60);
    await mouseDrag({ x: 20, y: 300 }, -60);
    await fingerDrag({ x: 600, y: 80 }, 60);
    await expectSetting(26, 'drags on the texts and the sleeve');
  });
});
