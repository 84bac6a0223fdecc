// Prints figures for the built site in Chromium: its size (gzip), page load to the
// first frame (with the isolation headers, and without them including the service
// worker's reload), key press to changed picture, and the browser's CPU while idle.
//   node tests/web/bench.mjs
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import { launchBrowser } from './lib/browser.mjs';
import { frameCount, openSite } from './lib/page-helpers.mjs';
import { startStaticServer } from './lib/static-server.mjs';

const site = new URL('../../build-web/site/', import.meta.url).pathname;
const runs = Number(process.env.BENCH_RUNS ?? 5);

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

const sizes = files(site).map((f) => [statSync(f).size, gzipSync(readFileSync(f), { level: 9 }).length]);
const total = sizes.reduce((a, [raw, gz]) => [a[0] + raw, a[1] + gz], [0, 0]);
console.log(`site: ${(total[0] / 1024).toFixed(1)} kB, ${(total[1] / 1024).toFixed(1)} kB gzip`);

async function loadTimes(isolation) {
  const server = await startStaticServer(site, { isolation });
  const times = [];
  const inPage = [];
  for (let i = 0; i < runs; ++i) {
    const browser = await launchBrowser();
    const page = await browser.context.newPage();
    const start = Date.now();
    await openSite(page, server.url);
    times.push(Date.now() - start);
    // From the start of the (last) navigation to the first frame, as the page saw it.
    inPage.push(await page.evaluate(() => performance.getEntriesByName('first-frame')[0].startTime));
    await browser.close();
  }
  await server.close();
  return { times, inPage };
}

for (const isolation of [true, false]) {
  const { times: t, inPage } = await loadTimes(isolation);
  console.log(
    `load to first frame, ${isolation ? 'isolation headers' : 'no headers (with the reload)'}:` +
      ` median ${percentile(t, 50)} ms, max ${Math.max(...t)} ms from goto;` +
      ` ${percentile(inPage, 50).toFixed(0)} ms from the page's (last) navigation (${runs} fresh browsers)`,
  );
}

// Key to picture: from the keydown in the page to the frame that shows it.
const server = await startStaticServer(site, { isolation: true });
const browser = await launchBrowser();
const page = await browser.context.newPage();
await openSite(page, server.url);
const delays = [];
for (let i = 0; i < 40; ++i) {
  const before = await frameCount(page);
  const ms = await page.evaluate(async (before) => {
    const canvas = document.getElementById('screen');
    const start = performance.now();
    canvas.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', code: 'KeyA', bubbles: true, cancelable: true }));
    while (Number(canvas.dataset.frames) <= before) await new Promise((r) => setTimeout(r, 0));
    const shown = performance.now() - start;
    canvas.dispatchEvent(new KeyboardEvent('keyup', { key: 'a', code: 'KeyA', bubbles: true, cancelable: true }));
    return shown;
  }, before);
  delays.push(ms);
  await page.waitForTimeout(20);
}
console.log(`key to frame (stand-in program): median ${percentile(delays, 50).toFixed(1)} ms, 95th percentile ${percentile(delays, 95).toFixed(1)} ms`);

// Idle CPU: all of Chromium's processes over 10 s with the program waiting for a key.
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
const t0 = chromiumTicks();
await page.waitForTimeout(10_000);
const ticksPerSecond = 100;
console.log(`browser CPU idle over 10 s: ${((chromiumTicks() - t0) / ticksPerSecond / 10 * 100).toFixed(1)}% of a core`);
await browser.close();
await server.close();
