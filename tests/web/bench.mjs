// Prints figures for the built site (build-web/site/) with the real program in Chromium:
//  - the site's size, raw and gzip;
//  - page load to the title picture, over fresh browsers, with the isolation headers and
//    without them (the service worker's reload included); and the same less the
//    start-up's deliberate wait for the next wall-clock second;
//  - key to changed picture on a reading screen ("+" and "-"), median and 95th percentile;
//  - drag to changed picture on the same screen (six-pixel steps on the thimble), likewise;
//  - CPU of all of Chromium's processes with the program idle at the title, over 10 s;
//  - the program's memory in use after a printed report, against its fixed size;
//  - the machine's load average before and after.
//   node tests/web/bench.mjs      (BENCH_RUNS fresh browsers per load figure, 5;
//                                  BENCH_KEYS timed keys, 100)
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import { launchBrowser } from './lib/browser.mjs';
import { openSite, settledScreen } from './lib/page-helpers.mjs';
import { siteFolder } from './lib/site.mjs';
import { startStaticServer } from './lib/static-server.mjs';

const runs = Number(process.env.BENCH_RUNS ?? 5);
const keys = Number(process.env.BENCH_KEYS ?? 100);
const titleShown = (s) => s.includes('PER  TERMINARE PREMERE  F1');
const loadAverage = () => readFileSync('/proc/loadavg', 'latin1').split(' ').slice(0, 3).join(' ');
const loadBefore = loadAverage();

function files(folder) {
  return readdirSync(folder).flatMap((name) => {
    const full = path.join(folder, name);
    return statSync(full).isDirectory() ? files(full) : [full];
  });
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

const ms = (value) => `${value.toFixed(0)} ms`;
const figures = [];
const report = (name, value, target = '') => {
  figures.push([name, value, target]);
  console.log(`${name}: ${value}${target ? ` (target ${target})` : ''}`);
};

// ---- Size ----
const sizes = files(siteFolder).map((f) => [statSync(f).size, gzipSync(readFileSync(f), { level: 9 }).length]);
const total = sizes.reduce((a, [raw, gz]) => [a[0] + raw, a[1] + gz], [0, 0]);
report('site size', `${(total[0] / 1024).toFixed(0)} kB, ${(total[1] / 1024).toFixed(0)} kB gzip`, '<= 600 kB gzip');

// ---- Load to title ----
// The title's frame is the last one before the screen settles; its time comes from the
// page (ms since the navigation start of the document that runs the program). Start-up
// waits for the next wall-clock second: the wait runs from the moment start-up got there
// (the program tells it) to the last whole second before the title.
async function loadToTitle(server) {
  const browser = await launchBrowser();
  try {
    const page = await browser.context.newPage();
    const goto = Date.now();
    await openSite(page, server.url);
    await settledScreen(page, titleShown, { quietMs: 200 });
    const times = await page.evaluate(() => ({
      origin: performance.timeOrigin,
      waitFrom: window.micrometroProgram._web_start_up_wall_ms(),
      title: Number(document.getElementById('screen').dataset.lastFrameAt),
    }));
    const titleWall = times.origin + times.title;
    const secondBoundary = Math.floor(titleWall / 1000) * 1000;
    const wait = Math.max(0, secondBoundary - times.waitFrom);
    return { fromGoto: titleWall - goto, fromNavigation: times.title, withoutWait: times.title - wait };
  } finally {
    await browser.close();
  }
}

for (const isolation of [true, false]) {
  const server = await startStaticServer(siteFolder, { isolation });
  const results = [];
  for (let i = 0; i < runs; ++i) results.push(await loadToTitle(server));
  await server.close();
  const how = isolation ? 'isolation headers' : 'no headers, with the reload';
  const median = (key) => percentile(results.map((r) => r[key]), 50);
  const max = (key) => Math.max(...results.map((r) => r[key]));
  report(`load to title, ${how}, from the page's navigation (median, max of ${runs})`, `${ms(median('fromNavigation'))}, ${ms(max('fromNavigation'))}`);
  report(`load to title, ${how}, less the wait for the next second (median, max)`, `${ms(median('withoutWait'))}, ${ms(max('withoutWait'))}`, '<= 1500 ms');
  report(`load to title, ${how}, from the request (median)`, ms(median('fromGoto')));
}

// ---- Idle CPU, key to picture, memory: one browser ----
const server = await startStaticServer(siteFolder, { isolation: true });
const browser = await launchBrowser();
const page = await browser.context.newPage();
await openSite(page, server.url);
await settledScreen(page, titleShown);

// Idle CPU: all of Chromium's processes (clock ticks of 10 ms) over 10 s at the title.
function chromiumTicks() {
  let ticks = 0;
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'latin1');
      if (!cmd.includes('micrometro-chromium-') && !cmd.startsWith('/usr/lib/chromium/')) continue;
      const fields = readFileSync(`/proc/${pid}/stat`, 'latin1').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // the process ended meanwhile
    }
  }
  return ticks;
}
await page.waitForTimeout(1000);
const ticksBefore = chromiumTicks();
await page.waitForTimeout(10_000);
report('browser CPU idle at the title over 10 s', `${(((chromiumTicks() - ticksBefore) / 100 / 10) * 100).toFixed(1)}% of a core`, '<= 3%');

// Key to picture on a reading screen: from the keydown in the page to the first frame
// drawn after it (the frame counter's change, seen at once by a MutationObserver).
await page.keyboard.press('x');
for (const key of ['a', 'Enter', 's', 's']) {
  await page.waitForTimeout(150);
  await page.keyboard.press(key);
}
await settledScreen(page, (s) => s.includes('MISURA DA IMPOSTARE:'));
const delays = [];
for (let i = 0; i < keys; ++i) {
  const key = i % 2 === 0 ? '+' : '-';
  delays.push(
    await page.evaluate(async (key) => {
      const canvas = document.getElementById('screen');
      const changed = new Promise((resolve) => {
        const observer = new MutationObserver(() => {
          observer.disconnect();
          resolve(performance.now());
        });
        observer.observe(canvas, { attributes: true, attributeFilter: ['data-frames'] });
      });
      const init = { key, code: key === '+' ? 'NumpadAdd' : 'NumpadSubtract', bubbles: true, cancelable: true };
      const start = performance.now();
      canvas.dispatchEvent(new KeyboardEvent('keydown', init));
      canvas.dispatchEvent(new KeyboardEvent('keyup', init));
      return (await changed) - start;
    }, key),
  );
  // The redraw ends before the next key.
  await settledScreen(page, (s) => s.includes('MISURA DA IMPOSTARE:'), { quietMs: 60 });
}
report(
  `key to changed picture, reading screen (median, 95th percentile of ${keys})`,
  `${delays.length ? percentile(delays, 50).toFixed(1) : '-'} ms, ${percentile(delays, 95).toFixed(1)} ms`,
  'median <= 17 ms',
);

// Drag to picture on the same reading screen: a press on the drawn thimble, then moves of
// six picture pixels up and down (each one "+" or "-"), each timed from the pointermove in
// the page to the first frame drawn after it, as the keys above.
const readingScreen = await settledScreen(page, (s) => s.includes('MISURA DA IMPOSTARE:'));
const shown = readingScreen.rows.join('\n').match(/MISURA DA IMPOSTARE: *([0-9]*)/);
const millimetres = Number(shown[1]);
// The thimble's middle at the setting of whole millimetres (the keys above left it there).
const thimble = { x: ((10 * millimetres + 51 + 170) * 639) / 640, y: 240 };
const dragDelays = [];
await page.evaluate(({ x, y }) => {
  const canvas = document.getElementById('screen');
  const r = canvas.getBoundingClientRect();
  const at = { clientX: r.left + (x * r.width) / canvas.width, clientY: r.top + (y * r.height) / canvas.height };
  canvas.dispatchEvent(new PointerEvent('pointerdown', { pointerId: 7, isPrimary: true, button: 0, buttons: 1, bubbles: true, ...at }));
}, thimble);
for (let i = 0; i < keys; ++i) {
  const y = thimble.y - (i % 2 === 0 ? 6 : 0);
  dragDelays.push(
    await page.evaluate(async ({ x, y }) => {
      const canvas = document.getElementById('screen');
      const changed = new Promise((resolve) => {
        const observer = new MutationObserver(() => {
          observer.disconnect();
          resolve(performance.now());
        });
        observer.observe(canvas, { attributes: true, attributeFilter: ['data-frames'] });
      });
      const r = canvas.getBoundingClientRect();
      const at = { clientX: r.left + (x * r.width) / canvas.width, clientY: r.top + (y * r.height) / canvas.height };
      const start = performance.now();
      canvas.dispatchEvent(new PointerEvent('pointermove', { pointerId: 7, isPrimary: true, buttons: 1, bubbles: true, ...at }));
      return (await changed) - start;
    }, { x: thimble.x, y }),
  );
  await settledScreen(page, (s) => s.includes('MISURA DA IMPOSTARE:'), { quietMs: 60 });
}
await page.evaluate(({ x, y }) => {
  const canvas = document.getElementById('screen');
  const r = canvas.getBoundingClientRect();
  const at = { clientX: r.left + (x * r.width) / canvas.width, clientY: r.top + (y * r.height) / canvas.height };
  canvas.dispatchEvent(new PointerEvent('pointerup', { pointerId: 7, isPrimary: true, button: 0, bubbles: true, ...at }));
}, thimble);
report(
  `drag to changed picture, reading screen (median, 95th percentile of ${keys} steps)`,
  `${percentile(dragDelays, 50).toFixed(1)} ms, ${percentile(dragDelays, 95).toFixed(1)} ms`,
);

// Memory: after ten readings, their statistics and a printed report.
for (let reading = 0; reading < 10; ++reading) {
  for (const key of ['c', 's', 'x']) {
    await page.keyboard.press(key);
    await page.waitForTimeout(120);
  }
}
await settledScreen(page, (s) => s.includes('STAMPARE I RISULTATI?'));
await page.keyboard.press('s');
await page.waitForSelector('#printed-pages li', { state: 'attached', timeout: 40_000 });
await page.waitForTimeout(500);
const memory = await page.evaluate(() => ({
  used: window.micrometroProgram._web_memory_high_water(),
  size: window.micrometroProgram.HEAPU8.length,
}));
report('program memory in use after a printed report', `${(memory.used / 2 ** 20).toFixed(1)} MiB of ${(memory.size / 2 ** 20).toFixed(0)} MiB`);
await browser.close();
await server.close();

report('machine load average (1, 5, 15 min) before, after', `${loadBefore}; ${loadAverage()}`);
