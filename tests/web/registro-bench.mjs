// Prints the teacher's register's figures, from the built site's registro.html opened
// from disk in Chromium:
//  - the page's size, raw and gzip;
//  - a school year of 200 students (100,000 readings) in one file and in 25 files (one
//    per lab PC): time from choosing the files to the class table shown, and the CPU time
//    the page's main thread spent meanwhile (the same on a busy machine);
//  - a 50 MB file: time to the class table, and the longest time between two frames the
//    page drew while reading it;
//  - the machine's load average before and after.
//   node tests/web/registro-bench.mjs      (BENCH_RUNS runs of each, 3)
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from './lib/browser.mjs';
import { siteFolder } from './lib/site.mjs';

const runs = Number(process.env.BENCH_RUNS ?? 3);
const loadAverage = () => readFileSync('/proc/loadavg', 'latin1').split(' ').slice(0, 3).join(' ');
const loadBefore = loadAverage();
const page = path.join(siteFolder, 'registro.html');
const HEADER = '\uFEFFData;Ora;Alunno;Esercizio;Letture;Lettura;Misura da impostare (mm);Impostazione (mm);Esito\r\n';

const html = readFileSync(page);
console.log(`registro.html: ${(html.length / 1024).toFixed(0)} kB, ${(gzipSync(html, { level: 9 }).length / 1024).toFixed(1)} kB gzip`);

// A school year: 200 students, 10 exercises of 50 readings each, on school days from
// September to May, each student at one of 25 PCs; about one reading in four wrong.
function schoolYear() {
  let seed = 1;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const pcs = Array.from({ length: 25 }, () => []);
  const two = (n) => String(n).padStart(2, '0');
  const mm = (h) => `${Math.floor(h / 100)},${two(h % 100)}`;
  for (let student = 0; student < 200; ++student) {
    const name = `ALUNNO ${two(Math.floor(student / 25) + 1)} ${String.fromCharCode(65 + (student % 25))}`;
    for (let exercise = 1; exercise <= 10; ++exercise) {
      const day = new Date(Date.UTC(2026, 8, 14 + exercise * 24 + (student % 5)));
      const date = day.toISOString().slice(0, 10);
      const time = `${two(8 + (student % 6))}:${two(random(60))}:${two(random(60))}`;
      const lines = pcs[student % 25];
      for (let reading = 1; reading <= 50; ++reading) {
        const target = 100 + random(2300);
        const setting = random(4) === 0 ? target + [1, 50, 100, -7][random(4)] : target;
        lines.push(`${date};${time};${name};${exercise};50;${reading};${mm(target)};${mm(setting)};${setting === target ? 'ESATTA' : 'ERRATA'}\r\n`);
      }
    }
  }
  return pcs.map((lines) => HEADER + lines.join(''));
}

function fiftyMegabytes() {
  const lines = [HEADER];
  let bytes = 0;
  for (let row = 0; bytes < 50 * 1024 * 1024; ++row) {
    const e = Math.floor(row / 50);
    const clock = [Math.floor(e / 3600), Math.floor(e / 60) % 60, e % 60].map((n) => String(n).padStart(2, '0')).join(':');
    const line = `2026-10-${String(1 + (e % 28)).padStart(2, '0')};${clock};ALUNNO ${e % 200};${e + 1};50;${(row % 50) + 1};12,34;12,${row % 3 ? '34' : '84'};${row % 3 ? 'ESATTA' : 'ERRATA'}\r\n`;
    bytes += line.length;
    lines.push(line);
  }
  return lines.join('');
}

const folder = mkdtempSync(path.join(os.tmpdir(), 'micrometro-registro-bench-'));
const year = schoolYear();
const yearFiles = year.map((text, i) => {
  const file = path.join(folder, `pc${String(i + 1).padStart(2, '0')}-risultati.csv`);
  writeFileSync(file, text);
  return file;
});
const oneFile = path.join(folder, 'anno.csv');
writeFileSync(oneFile, HEADER + year.map((t) => t.slice(HEADER.length)).join(''));
const big = path.join(folder, 'grande.csv');
writeFileSync(big, fiftyMegabytes());

// Opens the page, chooses `files` and times the class table; also the longest gap
// between drawn frames meanwhile.
async function timeToTable(browser, files, students) {
  const tab = await browser.context.newPage();
  await tab.goto(pathToFileURL(page).href);
  await tab.evaluate(() => window.registro.ready);
  await tab.evaluate((students) => {
    window.bench = { chosen: 0, shown: 0, longestFrame: 0 };
    document.getElementById('pick-files').addEventListener('change', () => (window.bench.chosen = performance.now()), { capture: true });
    new MutationObserver(() => {
      if (!window.bench.shown && document.querySelectorAll('#class-table tbody tr').length === students) {
        window.bench.shown = performance.now();
      }
    }).observe(document.querySelector('#class-table tbody'), { childList: true });
    let last = performance.now();
    const frame = (now) => {
      if (window.bench.chosen && !window.bench.shown) window.bench.longestFrame = Math.max(window.bench.longestFrame, now - last);
      last = now;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }, students);
  // The page's main thread's busy time, counted in its own CPU time (thread ticks), so
  // that a loaded machine shows the work done rather than the wait for a core.
  const cdp = await tab.context().newCDPSession(tab);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const busyBefore = await busy();
  await tab.setInputFiles('#pick-files', files);
  await tab.waitForFunction(() => window.bench.shown > 0, null, { timeout: 300_000 });
  const cpu = (await busy()) - busyBefore;
  const { chosen, shown, longestFrame } = await tab.evaluate(() => window.bench);
  await tab.close();
  return { seconds: (shown - chosen) / 1000, cpu, longestFrame };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const browser = await launchBrowser({ viewport: { width: 1280, height: 1000 } });
try {
  for (const [what, files, students] of [
    ['100,000 readings of 200 students, one file', [oneFile], 200],
    ['100,000 readings of 200 students, 25 files', yearFiles, 200],
    ['50 MB file (873,000 readings)', [big], 200],
  ]) {
    const results = [];
    for (let i = 0; i < runs; ++i) results.push(await timeToTable(browser, files, students));
    const seconds = results.map((r) => r.seconds);
    const frames = results.map((r) => r.longestFrame);
    const cpu = results.map((r) => r.cpu);
    console.log(
      `${what}: to the class table ${median(seconds).toFixed(2)} s median of ${runs} (max ${Math.max(...seconds).toFixed(2)} s);` +
        ` the page's main thread busy ${median(cpu).toFixed(2)} s of CPU;` +
        ` longest frame while reading ${median(frames).toFixed(0)} ms median (max ${Math.max(...frames).toFixed(0)} ms)`,
    );
  }
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}
console.log(`load average: ${loadBefore} before, ${loadAverage()} after`);
