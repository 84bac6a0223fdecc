// The teacher's register (registro.html of the built site) in Chromium, opened from disk
// (file://) and from the site: results files made by the drill itself (the headless
// program as two lab PCs, one of them with two programs writing into the same folder, and
// an exercise played in the browser version and downloaded), copies and re-saved versions
// of them, hand-made files of the earlier and the newer column sets, and bad files. Every
// figure of the class table and of the charts is checked against the tests' own
// computation from the files; the export is parsed back; the print view printed to PDF;
// nothing may be fetched from anywhere.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, createWriteStream, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from './lib/browser.mjs';
import { openSite, pdfPageCount, settledScreen } from './lib/page-helpers.mjs';
import { exerciseKeys, playIntoFolder, resultsLine, rowsOf, wrongParts } from './lib/register-fixtures.mjs';
import { siteFolder } from './lib/site.mjs';
import { startStaticServer } from './lib/static-server.mjs';

const HEADER = 'Data;Ora;Alunno;Esercizio;Letture;Lettura;Misura da impostare (mm);Impostazione (mm);Esito';
const NEW_HEADER = `${HEADER};Aiuto;Errore;Compito`;
const BOM = '\uFEFF';
const registerPage = path.join(siteFolder, 'registro.html');

// ---- The tests' own computation of the class table ----

const keyOf = (name) => name.replace(/\s+/g, ' ').trim().toLowerCase();
const percent = (right, n) => (100 * right) / n;
const percentCell = (v) => (v === null ? '—' : `${Math.round(v)} %`);
const trendCell = (v) => (v === null ? '—' : Math.round(v) > 0 ? `+${Math.round(v)}` : String(Math.round(v) || 0));
const dateCell = (iso) => iso.split('-').reverse().join('/');

// Every reading once (same date, time, student, exercise and reading number), in the
// order the files are given.
function uniqueReadings(files) {
  const seen = new Set();
  const all = [];
  for (const rows of files) {
    for (const r of rows) {
      const id = [r.date, r.time, keyOf(r.name), r.exercise, r.reading].join('|');
      if (!seen.has(id)) {
        seen.add(id);
        all.push(r);
      }
    }
  }
  return all;
}

const partsOf = (r) => (r.right ? [] : r.error ? r.error.split('+') : wrongParts(r.target, r.setting));

// The students, each with exercises in time order and the figures of its row.
function expectedClass(readings, { from = '', to = '' } = {}) {
  const students = new Map();
  for (const r of readings) {
    if ((from && r.date < from) || (to && r.date > to)) continue;
    const key = keyOf(r.name);
    const s = students.get(key) ?? { key, typed: new Map(), exercises: new Map() };
    s.typed.set(r.name, (s.typed.get(r.name) ?? 0) + 1);
    const id = `${r.date} ${r.time} ${r.exercise}`;
    const e = s.exercises.get(id) ?? { id, date: r.date, time: r.time, exercise: r.exercise, readings: [] };
    e.readings.push(r);
    s.exercises.set(id, e);
    students.set(key, s);
  }
  return [...students.values()].map((s) => {
    const name = [...s.typed].sort((a, b) => b[1] - a[1])[0][0];
    const exercises = [...s.exercises.values()].sort((a, b) =>
      a.date !== b.date ? (a.date < b.date ? -1 : 1) : a.time !== b.time ? (a.time < b.time ? -1 : 1) : a.exercise - b.exercise,
    );
    const readings = exercises.flatMap((e) => e.readings);
    const right = (list) => list.filter((r) => r.right).length;
    const last = exercises.at(-1).readings;
    const recent = exercises.slice(-3).flatMap((e) => e.readings);
    const earlier = exercises.slice(0, -3).flatMap((e) => e.readings);
    const counts = { MM: 0, 'MEZZO MM': 0, CENTESIMI: 0 };
    for (const r of readings) for (const part of partsOf(r)) counts[part] += 1;
    const most = Math.max(...Object.values(counts));
    return {
      key: s.key,
      name,
      exercises,
      counts,
      share: percent(right(readings), readings.length),
      lastShare: percent(right(last), last.length),
      trend: exercises.length >= 4 ? percent(right(recent), recent.length) - percent(right(earlier), earlier.length) : null,
      cells: [
        name,
        String(exercises.length),
        String(readings.length),
        percentCell(percent(right(readings), readings.length)),
        percentCell(percent(right(last), last.length)),
        trendCell(exercises.length >= 4 ? percent(right(recent), recent.length) - percent(right(earlier), earlier.length) : null),
        most === 0 ? '—' : Object.keys(counts).filter((k) => counts[k] === most).join(', '),
        dateCell(exercises.at(-1).date),
      ],
    };
  });
}

// Monday of a date's week.
function mondayOf(iso) {
  const day = new Date(`${iso}T00:00:00Z`);
  day.setUTCDate(day.getUTCDate() - ((day.getUTCDay() + 6) % 7));
  return day.toISOString().slice(0, 10);
}

// ---- Hand-made files ----

// A small generator of its own, so that the files are the same on every run.
function generator(seed) {
  let state = seed;
  return (n) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % n;
  };
}

// Exercises of ten readings for `name` on the given dates and times; about one reading in
// three wrong, by a whole millimetre, a half millimetre or some hundredths.
function handMadeRows(name, times, seed, { withColumns = false } = {}) {
  const random = generator(seed);
  const rows = [];
  times.forEach(([date, time], e) => {
    for (let reading = 1; reading <= 10; ++reading) {
      const target = 100 + random(2300);
      const change = [0, 0, 100, 50, -3, 0, 0, 53, 7, 0][random(10)];
      const setting = Math.max(0, Math.min(2499, target + change));
      const row = { date, time, name, exercise: e + 1, reading, target, setting, right: setting === target, error: null };
      if (withColumns) row.error = wrongParts(target, setting).join('+');
      rows.push(row);
    }
  });
  return rows;
}

const fileText = (header, rows, extra = () => []) =>
  `${BOM}${header}\r\n${rows.map((r) => `${resultsLine({ ...r, extra: extra(r) })}\r\n`).join('')}`;

// A results file as a spreadsheet saves it again: no byte-order mark, LF, dates as
// 15/12/2026, every name in quotes, two empty columns at the end.
function resaved(text) {
  return text
    .replace(/^\uFEFF/, '')
    .split('\r\n')
    .filter((l) => l !== '')
    .map((line, i) => {
      if (i === 0) return `${line};;`;
      const f = line.split(';');
      const [y, m, d] = f[0].split('-');
      f[0] = `${Number(d)}/${m}/${y}`;
      if (!f[2].startsWith('"')) f[2] = `"${f[2]}"`;
      return `${f.join(';')};;`;
    })
    .join('\n');
}

// ---- Reading the page ----

async function tableCells(page) {
  return page.$$eval('#class-table tbody tr', (rows) =>
    rows.map((tr) => [...tr.cells].map((cell) => cell.textContent.trim())),
  );
}

async function fileMessages(page) {
  return page.$$eval('#file-list > li', (items) =>
    items.map((li) => ({ text: li.textContent, rows: li.dataset.rows, added: li.dataset.added, kind: li.className })),
  );
}

async function waitIdle(page, files) {
  await page.waitForFunction((n) => document.querySelectorAll('#file-list > li').length >= n, files, { timeout: 120_000 });
  await page.evaluate(() => window.registro.loading());
}

const sortedByName = (list) => [...list].sort((a, b) => a.name.localeCompare(b.name, 'it'));

describe('the teacher\'s register', { timeout: 900_000 }, () => {
  const work = mkdtempSync(path.join(os.tmpdir(), 'micrometro-registro-'));
  const classFolder = path.join(work, 'classe');
  const files = {}; // relative path -> rows the file holds (good ones only)
  let browserDownload; // the browser version's "Scarica risultati" file
  let browser;
  let page;
  const requests = [];
  let server;

  // The browser version: one exercise of ROSSI typed into the drill's page, downloaded
  // with "Scarica risultati (CSV)". The drill stamps an exercise with the time it ends, and
  // the register counts a reading of the same student, exercise number and second once:
  // the last key waits for `othersDone`, so that this exercise ends after the lab PCs'.
  async function browserExercise(othersDone) {
    const site = await browser.context.newPage();
    await openSite(site, `${server.url}?scale=1`);
    const has = (text) => (s) => s.includes(text);
    await settledScreen(site, has('PER  TERMINARE PREMERE  F1'));
    for (const key of ['x', 'r', 'o', 's', 's', 'i', 'Enter', 's', 's']) await site.keyboard.press(key);
    for (let reading = 1; reading <= 10; ++reading) {
      await settledScreen(site, (s) => new RegExp(`MISURA N°: ${reading} `).test(s) && /MISURA DA IMPOSTARE: *[0-9]/.test(s));
      for (const key of reading % 3 === 0 ? ['+', '+'] : reading % 4 === 0 ? ['*', '*', '*', '*', '*'] : []) {
        await site.keyboard.press(key);
      }
      await site.keyboard.press('c');
      await settledScreen(site, has('CONFERMI ? [S/N]'));
      await site.keyboard.press('s');
      await settledScreen(site, has('PREMI UN TASTO PER CONTINUARE'));
      if (reading === 10) await othersDone();
      await site.keyboard.press('x');
    }
    await settledScreen(site, has('STAMPARE I RISULTATI?'));
    await site.waitForSelector('#results-csv:not([hidden])', { timeout: 10_000 });
    const download = site.waitForEvent('download');
    await site.click('#results-csv');
    const text = readFileSync(await (await download).path()).toString('utf8');
    await site.close();
    return text;
  }

  before(async () => {
    server = await startStaticServer(siteFolder);
    browser = await launchBrowser({ viewport: { width: 1280, height: 1000 } });
    // Two lab PCs: ROSSI and BIANCHI print their reports; on the second PC two programs
    // write into the same folder at once (a shared data folder), ROSSI starting later.
    const pc1 = path.join(classFolder, 'pc1', 'Micrometro');
    const pc2 = path.join(classFolder, 'pc2', 'Micrometro');
    const played = Promise.all([
      playIntoFolder(pc1, exerciseKeys('ROSSI', { print: true })),
      playIntoFolder(pc2, exerciseKeys('BIANCHI', { print: true })),
      new Promise((resolve) => setTimeout(resolve, 5000)).then(() => playIntoFolder(pc2, exerciseKeys('ROSSI'))),
    ]);
    // A second and a bit after the last of them, so that the clock has moved on.
    browserDownload = await browserExercise(() => played.then(() => new Promise((resolve) => setTimeout(resolve, 1100))));

    const program = (folder) => readFileSync(path.join(classFolder, folder, 'Micrometro', 'risultati.csv'), 'utf8');
    files['pc1/Micrometro/risultati.csv'] = rowsOf(program('pc1'));
    files['pc2/Micrometro/risultati.csv'] = rowsOf(program('pc2'));
    // A copy of the first PC's file, and the second PC's re-saved by a spreadsheet.
    mkdirSync(path.join(classFolder, 'copie'));
    copyFileSync(path.join(pc1, 'risultati.csv'), path.join(classFolder, 'copie', 'risultati pc1.csv'));
    files['copie/risultati pc1.csv'] = files['pc1/Micrometro/risultati.csv'];
    mkdirSync(path.join(classFolder, 'foglio'));
    writeFileSync(path.join(classFolder, 'foglio', 'risultati-pc2.csv'), resaved(program('pc2')));
    files['foglio/risultati-pc2.csv'] = files['pc2/Micrometro/risultati.csv'];
    // A PC that kept the earlier columns in risultati.csv and writes the newer ones to
    // risultati_2.csv; the student typed the name three ways.
    const old = handMadeRows('MARIO ROSSI', [['2026-11-09', '09:10:00'], ['2026-11-10', '09:12:30'], ['2026-11-17', '10:01:02']], 11);
    const newer = [
      ...handMadeRows('Mario  Rossi', [['2026-11-24', '09:00:00'], ['2026-11-30', '11:00:00']], 12, { withColumns: true }),
      ...handMadeRows('mario rossi', [['2026-12-01', '09:30:00']], 13, { withColumns: true }),
      // The formula-like name, for the export.
      ...handMadeRows('=ANNA', [['2026-12-01', '09:31:00']], 14, { withColumns: true }),
    ];
    // The Errore column is what the page reads where it exists: one row says MM where the
    // values would say otherwise.
    const changed = newer.find((r) => !r.right && r.error !== 'MM');
    changed.error = 'MM';
    const pc3 = path.join(classFolder, 'pc3', 'Micrometro');
    mkdirSync(pc3, { recursive: true });
    writeFileSync(path.join(pc3, 'risultati.csv'), fileText(HEADER, old));
    writeFileSync(path.join(pc3, 'risultati_2.csv'), fileText(NEW_HEADER, newer, (r) => ['NESSUNO', r.error, 'IMPOSTARE']));
    files['pc3/Micrometro/risultati.csv'] = old;
    files['pc3/Micrometro/risultati_2.csv'] = newer;
    // Something else in the folder, which a folder pick passes over.
    writeFileSync(path.join(classFolder, 'pc3', 'leggimi.txt.bak'), 'appunti');
    folderFiles = Object.keys(files).sort((a, b) => a.localeCompare(b, 'it', { numeric: true }));
  });

  after(async () => {
    await browser?.close();
    await server?.close();
    rmSync(work, { recursive: true, force: true });
  });

  // The folder's files in the order the page reads a folder pick (by path).
  let folderFiles = [];
  const folderOrder = () => folderFiles;

  test('opened from disk: a whole folder, then a browser download dropped on the page', async () => {
    page = await browser.context.newPage();
    page.on('request', (r) => requests.push(r.url()));
    await page.goto(pathToFileURL(registerPage).href);
    await page.evaluate(() => window.registro.ready);
    assert.equal(await page.locator('#class-view').isHidden(), true, 'nothing to show before any file');

    await page.setInputFiles('#pick-folder', classFolder);
    await waitIdle(page, folderOrder().length);
    const messages = await fileMessages(page);
    // Every results file: its path, its rows; what another file had already given, said.
    const seen = new Set();
    for (const [i, file] of folderOrder().entries()) {
      const rows = files[file];
      const fresh = rows.filter((r) => {
        const id = [r.date, r.time, keyOf(r.name), r.exercise, r.reading].join('|');
        return !seen.has(id) && seen.add(id);
      }).length;
      const message = messages[i];
      assert.ok(message.text.startsWith(`classe/${file}: ${rows.length} righe lette`), message.text);
      assert.equal(Number(message.added), fresh, `${file}: new rows`);
      if (fresh < rows.length) assert.match(message.text, new RegExp(`${rows.length - fresh} già presenti in altri file`));
    }
    assert.match(messages.at(-2).text, /^2 pagine stampate/);
    assert.match(messages.at(-1).text, /^1 altro file della cartella non è dei risultati/);

    // The browser's download, dropped as a file.
    await page.evaluate((text) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], 'risultati (1).csv', { type: 'text/csv' }));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, browserDownload);
    files['risultati (1).csv'] = rowsOf(browserDownload);
    await waitIdle(page, messages.length + 1);
    const dropped = (await fileMessages(page)).at(-1);
    assert.equal(dropped.text, 'risultati (1).csv: 10 righe lette.');
  });

  const allRows = () => [...folderOrder(), 'risultati (1).csv'].map((f) => files[f]);

  test('the class table: every figure as the tests compute it, one row per student', async () => {
    const readings = uniqueReadings(allRows());
    // The fixtures hold what the checks need: ROSSI's exercises from three places at
    // three different times, one student typed three ways.
    const expected = sortedByName(expectedClass(readings));
    const rossi = expected.find((s) => s.key === 'rossi');
    assert.equal(rossi?.exercises.length, 3, 'ROSSI: an exercise on each PC and one in the browser');
    assert.equal(new Set(rossi.exercises.map((e) => e.time)).size, 3);
    assert.equal(expected.find((s) => s.key === 'mario rossi').name, 'MARIO ROSSI');
    assert.deepEqual(await tableCells(page), expected.map((s) => s.cells));
    const summary = await page.textContent('#class-summary');
    assert.match(summary, new RegExp(`^${expected.length} alunni, ${expected.reduce((n, s) => n + s.exercises.length, 0)} esercizi, ${readings.length} letture\\.`));
  });

  test('sorted by any column, and filtered by dates', async () => {
    await page.click('th[data-column="share"] button');
    const shares = await page.$$eval('#class-table tbody td[data-column="share"]', (cells) => cells.map((c) => parseInt(c.textContent, 10)));
    assert.deepEqual(shares, [...shares].sort((a, b) => b - a), 'best first');
    assert.equal(await page.getAttribute('th[data-column="share"]', 'aria-sort'), 'descending');
    await page.click('th[data-column="share"] button');
    assert.equal(await page.getAttribute('th[data-column="share"]', 'aria-sort'), 'ascending');
    await page.click('th[data-column="name"] button');

    const from = '2026-11-24';
    const to = files['pc1/Micrometro/risultati.csv'][0].date;
    await page.fill('#from-date', from);
    await page.fill('#to-date', to);
    await page.dispatchEvent('#date-range', 'change');
    const expected = sortedByName(expectedClass(uniqueReadings(allRows()), { from, to }));
    assert.deepEqual(await tableCells(page), expected.map((s) => s.cells));
    await page.click('#all-dates');
    assert.equal((await tableCells(page)).length, expectedClass(uniqueReadings(allRows())).length);
  });

  test('the class charts: wrong parts and the share right per week', async () => {
    const readings = uniqueReadings(allRows());
    const counts = { MM: 0, 'MEZZO MM': 0, CENTESIMI: 0 };
    for (const r of readings) for (const part of partsOf(r)) counts[part] += 1;
    const weeks = new Map();
    for (const r of readings) {
      const w = weeks.get(mondayOf(r.date)) ?? { n: 0, right: 0 };
      w.n += 1;
      w.right += r.right ? 1 : 0;
      weeks.set(mondayOf(r.date), w);
    }
    const weekList = [...weeks.entries()].sort((a, b) => (a[0] < b[0] ? -1 : 1));
    const charts = await page.evaluate(() =>
      ['error-chart', 'week-chart'].map((id) => {
        const figure = document.getElementById(id);
        return {
          data: figure.plot.data.map((series) => Array.from(series)),
          table: [...figure.querySelectorAll('.chart-data tbody tr')].map((tr) => [...tr.cells].map((c) => c.textContent)),
        };
      }),
    );
    assert.deepEqual(charts[0].data[1], [counts.MM, counts['MEZZO MM'], counts.CENTESIMI]);
    assert.deepEqual(charts[0].table.map((row) => row.slice(0, 2)), Object.entries(counts).map(([k, n]) => [k, String(n)]));
    assert.equal(charts[1].data[1].length, weekList.length);
    weekList.forEach(([week, w], i) => {
      assert.ok(Math.abs(charts[1].data[1][i] - percent(w.right, w.n)) < 1e-9, `week of ${week}`);
      assert.deepEqual(charts[1].table[i], [dateCell(week), percentCell(percent(w.right, w.n)), String(w.n)]);
    });
  });

  test('a student\'s page: exercises and readings, the chart, and the pages kept for the student', async () => {
    const expected = expectedClass(uniqueReadings(allRows()));
    for (const key of ['rossi', 'bianchi']) {
      const student = expected.find((s) => s.key === key);
      await page.click(`#class-table tr[data-student="${key}"] button`);
      assert.equal(await page.textContent('#student-title'), student.name);
      const shown = await page.evaluate(() => ({
        exercises: [...document.querySelectorAll('#student-exercises details')].map((d) =>
          [...d.querySelectorAll('tbody tr')].map((tr) => [...tr.cells].map((c) => c.textContent)),
        ),
        chart: Array.from(document.getElementById('student-chart').plot.data[1]),
        pages: [...document.querySelectorAll('#kept-pages figcaption')].map((c) => c.textContent),
      }));
      const newestFirst = [...student.exercises].reverse();
      const mm = (h) => `${Math.floor(h / 100)},${String(h % 100).padStart(2, '0')}`;
      assert.deepEqual(
        shown.exercises,
        newestFirst.map((e) =>
          [...e.readings].sort((a, b) => a.reading - b.reading).map((r) => [String(r.reading), mm(r.target), mm(r.setting), r.right ? 'ESATTA' : 'ERRATA', partsOf(r).join('+')]),
        ),
      );
      assert.deepEqual(
        shown.chart,
        student.exercises.map((e) => percent(e.readings.filter((r) => r.right).length, e.readings.length)),
      );
      // ROSSI printed on the first PC, BIANCHI on the second; ROSSI's second PC run did not print.
      const pc = key === 'rossi' ? 'pc1' : 'pc2';
      assert.equal(shown.pages.length, 1, `${key}: ${shown.pages}`);
      assert.match(shown.pages[0], new RegExp(`classe/${pc}/Micrometro/stampe/.*_${key.toUpperCase()}\\.png$`));
      const decoded = await page.$eval('#kept-pages img', async (img) => {
        await img.decode();
        return [img.naturalWidth, img.naturalHeight];
      });
      assert.deepEqual(decoded, [640, 960]);
      await page.click('#back-to-class');
    }
  });

  test('bad files: each named with its line and reason, the good rows kept', async () => {
    const bad = path.join(work, 'cattivi');
    mkdirSync(bad);
    const luca = handMadeRows('LUCA', [['2026-12-02', '08:00:00'], ['2026-12-03', '08:00:00']], 21);
    const [first, second] = [luca.slice(0, 10), luca.slice(10)];
    const noMarkLf = fileText(HEADER, second).replace(BOM, '').replaceAll('\r\n', '\n');
    const truncated = `${fileText(HEADER, first.slice(0, 3))}2026-12-02;08:00:00;LUCA;1;10;4;12,3`;
    const badDate = fileText(HEADER, first.slice(3)).replace(/\r\n2026-12-02;/, '\r\n31/02/2026;');
    const cases = [
      ['elenco.csv', 'Nome;Cognome\r\nMario;Rossi\r\n', /^elenco\.csv, riga 1: non è un file dei risultati/],
      ['troncato.csv', truncated, /^troncato\.csv: 3 righe lette, 1 riga scartata\.troncato\.csv, riga 5: ultima riga troncata, riga incompleta \(7 colonne su 9\): riga scartata$/],
      ['vuoto.csv', '', /^vuoto\.csv: file vuoto\.$/],
      ['senza-segno.csv', noMarkLf, /^senza-segno\.csv: 10 righe lette\.$/],
      ['una-data.csv', badDate, /^una-data\.csv: 6 righe lette, 1 riga scartata\.una-data\.csv, riga 2: data non valida «31\/02\/2026»: riga scartata$/],
    ];
    for (const [name, content] of cases) writeFileSync(path.join(bad, name), content);
    const before = (await fileMessages(page)).length;
    await page.setInputFiles('#pick-files', cases.map(([name]) => path.join(bad, name)));
    await waitIdle(page, before + cases.length);
    const said = (await fileMessages(page)).slice(before);
    // The picker's order: by name.
    const byName = [...cases].sort((a, b) => a[0].localeCompare(b[0]));
    byName.forEach(([name, , expected], i) => assert.match(said[i].text, expected, name));
    files['cattivi'] = [...first.slice(0, 3), ...first.slice(4), ...second];
    const expected = sortedByName(expectedClass(uniqueReadings([...allRows(), files['cattivi']])));
    assert.deepEqual(await tableCells(page), expected.map((s) => s.cells));
  });

  test('the class table exported: the results file\'s conventions, parsed back', async () => {
    const download = page.waitForEvent('download');
    await page.click('#export-csv');
    const saved = await download;
    assert.equal(saved.suggestedFilename(), 'registro-classe.csv');
    const text = readFileSync(await saved.path(), 'utf8');
    assert.ok(text.startsWith('\uFEFFAlunno;Esercizi;Letture;Esatte (%);Esatte ultimo esercizio (%);Tendenza (punti);Errore più frequente;Ultima data\r\n'));
    assert.ok(text.endsWith('\r\n') && !/[^\r]\n/.test(text), 'CR LF line ends');
    const lines = text.slice(1).split('\r\n').slice(1, -1);
    const expected = sortedByName(expectedClass(uniqueReadings([...allRows(), files['cattivi']])));
    assert.equal(lines.length, expected.length);
    const number = (t) => (t === '' ? null : Number(t.replace(',', '.')));
    lines.forEach((line, i) => {
      const s = expected[i];
      const f = line.match(/("(?:[^"]|"")*"|[^;]*)(;|$)/g).map((x) => x.replace(/;$/, ''));
      const name = f[0].startsWith('"') ? f[0].slice(1, -1).replaceAll('""', '"') : f[0];
      assert.equal(name, /^[=+\-@]/.test(s.name) ? `'${s.name}` : s.name);
      assert.deepEqual(f.slice(1, 3), s.cells.slice(1, 3));
      for (const [field, value] of [[f[3], s.share], [f[4], s.lastShare], [f[5], s.trend]]) {
        if (value === null) assert.equal(field, '');
        else assert.ok(/^-?\d+,\d$/.test(field) && Math.abs(number(field) - value) <= 0.05 + 1e-9, `${s.name}: ${field} for ${value}`);
      }
      assert.equal(f[6], s.cells[6] === '—' ? '' : s.cells[6]);
      assert.equal(f[7], s.exercises.at(-1).date);
    });
  });

  test('printed: the class on one A4 page; with the students, one page more each', async () => {
    const expected = sortedByName(expectedClass(uniqueReadings([...allRows(), files['cattivi']])));
    const text = async (pdf) => {
      const file = path.join(work, 'print.pdf');
      writeFileSync(file, pdf);
      return execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
    };
    // The print dialog (which a headless browser keeps open) stood in for: the buttons
    // fill the print view and ask for printing once.
    await page.evaluate(() => {
      window.printCalls = 0;
      window.print = () => (window.printCalls += 1);
    });
    await page.click('#print-class');
    assert.equal(await page.evaluate(() => window.printCalls), 1);
    const classPdf = await page.pdf({ format: 'A4', preferCSSPageSize: true });
    assert.equal(pdfPageCount(classPdf), 1);
    const classText = await text(classPdf);
    for (const s of expected) assert.ok(classText.includes(s.name.replace(/\s+/g, ' ')), s.name);
    for (const caption of ['Errori della classe per tipo', 'Letture esatte della classe per settimana']) {
      assert.ok(classText.includes(caption), caption);
    }
    const pictures = await page.$$eval('#print-view img', (images) => images.map((i) => i.src.slice(0, 22)));
    assert.deepEqual(pictures, ['data:image/png;base64,', 'data:image/png;base64,']);
    // The charts drawn into the pictures: bars in the charts' ink, not an empty canvas.
    const inked = await page.$$eval('#print-view img', (images) =>
      Promise.all(
        images.map(async (image) => {
          await image.decode();
          const canvas = document.createElement('canvas');
          canvas.width = image.naturalWidth;
          canvas.height = image.naturalHeight;
          const context = canvas.getContext('2d');
          context.drawImage(image, 0, 0);
          const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
          let ink = 0;
          for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 200 && data[i] < 60 && data[i + 2] > 100) ink += 1;
          return ink;
        }),
      ),
    );
    assert.ok(inked.every((n) => n > 1000), `bars drawn: ${inked}`);

    await page.click('#print-all');
    assert.equal(await page.evaluate(() => window.printCalls), 2);
    const allPdf = await page.pdf({ format: 'A4', preferCSSPageSize: true });
    assert.equal(pdfPageCount(allPdf), 1 + expected.length);
  });

  test('"Ricorda su questo computer" keeps the files for the next visit; "Dimentica" empties it', async () => {
    const shown = await tableCells(page);
    await page.check('#remember');
    await page.waitForFunction(() => /ricordati su questo computer/.test(document.getElementById('remember-status').textContent));
    await page.reload();
    await page.evaluate(() => window.registro.ready);
    await page.evaluate(() => window.registro.loading());
    assert.equal(await page.isChecked('#remember'), true);
    assert.deepEqual(await tableCells(page), shown);
    await page.click('#forget');
    await page.waitForFunction(() => /Dimenticato/.test(document.getElementById('remember-status').textContent));
    await page.reload();
    await page.evaluate(() => window.registro.ready);
    assert.equal(await page.locator('#class-view').isHidden(), true);
    assert.equal(await page.locator('#file-list > li').count(), 0);
  });

  test('a 50 MB file: read with progress shown while the page keeps drawing', async () => {
    const big = path.join(work, 'grande.csv');
    const out = createWriteStream(big);
    out.write(`${BOM}${HEADER}\r\n`);
    let rows = 0;
    // Exercises of 50 readings, each at a second of its own, of 200 students.
    const clock = (e) => [Math.floor(e / 3600), Math.floor(e / 60) % 60, e % 60].map((n) => String(n).padStart(2, '0')).join(':');
    for (let bytes = 0; bytes < 50 * 1024 * 1024; ++rows) {
      const e = Math.floor(rows / 50);
      const line = `2026-10-${String(1 + (e % 28)).padStart(2, '0')};${clock(e)};ALUNNO ${e % 200};${e + 1};50;${(rows % 50) + 1};12,34;12,${rows % 3 ? '34' : '84'};${rows % 3 ? 'ESATTA' : 'ERRATA'}\r\n`;
      bytes += line.length;
      if (!out.write(line)) await new Promise((resolve) => out.once('drain', resolve));
    }
    await new Promise((resolve) => out.end(resolve));
    // A browser of its own: nothing remembered by the tests before.
    const own = await launchBrowser({ viewport: { width: 1280, height: 1000 } });
    try {
      const fresh = await own.context.newPage();
      fresh.on('request', (r) => requests.push(r.url()));
      await fresh.goto(pathToFileURL(registerPage).href);
      await fresh.evaluate(() => window.registro.ready);
      // Each drawn frame notes the progress bar's value while it is shown.
      await fresh.evaluate(() => {
        window.progressSeen = [];
        const look = () => {
          if (!document.getElementById('progress-box').hidden) window.progressSeen.push(document.getElementById('progress').value);
          requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      });
      const started = Date.now();
      await fresh.setInputFiles('#pick-files', big);
      await waitIdle(fresh, 1);
      console.log(`# registro: 50 MB file (${rows} rows) read in ${((Date.now() - started) / 1000).toFixed(1)} s`);
      const [message] = await fileMessages(fresh);
      assert.equal(message.text, `grande.csv: ${rows.toLocaleString('it-IT')} righe lette.`);
      const seen = await fresh.evaluate(() => window.progressSeen);
      const distinct = new Set(seen.filter((v) => v > 0 && v < 1));
      assert.ok(distinct.size >= 5, `progress drawn at ${distinct.size} values between start and end`);
    } finally {
      await own.close();
    }
  });

  test('nothing fetched: only the page itself, from disk', () => {
    const page = pathToFileURL(registerPage).href;
    const others = requests.filter((url) => url !== page && !url.startsWith('blob:') && !url.startsWith('data:'));
    assert.deepEqual(others, []);
  });

  test('from the site: linked from the drill\'s page, the same table, nothing else fetched', async () => {
    const site = await browser.context.newPage();
    await openSite(site, server.url);
    // On a screen too small for screen and panel side by side the panel is folded away.
    if (await site.locator('#panel-toggle').isVisible()) await site.click('#panel-toggle');
    const opened = site.context().waitForEvent('page');
    await site.click('a[href="registro.html"]');
    const linked = await opened;
    await linked.waitForLoadState();
    assert.equal(linked.url(), `${server.url}registro.html`);
    await linked.close();
    await site.close();

    const register = await browser.context.newPage();
    const fetched = [];
    register.on('request', (r) => fetched.push(r.url()));
    await register.goto(`${server.url}registro.html`);
    await register.evaluate(() => window.registro.ready);
    await register.setInputFiles('#pick-folder', classFolder);
    await waitIdle(register, folderOrder().length);
    const expected = sortedByName(expectedClass(uniqueReadings(folderOrder().map((f) => files[f]))));
    assert.deepEqual(await tableCells(register), expected.map((s) => s.cells));
    assert.deepEqual(
      fetched.filter((url) => !url.startsWith('blob:') && !url.startsWith('data:')),
      [`${server.url}registro.html`],
      'the page itself and nothing else',
    );
    await register.close();
  });
});
