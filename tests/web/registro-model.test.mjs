// The register's modules under Node.js, on hand-made files: the kind of error a reading
// gets, results files as the drill writes them and as they come back from spreadsheets,
// editors and broken copies, the merging of files and students, the class table's
// figures, the exported table and the kept pages' names. Expected values are written out
// by hand here, not computed with the page's code.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { errorKindsOf, errorKindsText, parseErrorKinds } from '../../web/registro/js/reading-parts.js';
import { readDate, readHundredths, readTime } from '../../web/registro/js/fields.js';
import { readResultsFile } from '../../web/registro/js/results-file.js';
import { createReadingStore, studentSummary, studentsOf, weekOf, weeklyShares } from '../../web/registro/js/class-data.js';
import { classCsv } from '../../web/registro/js/class-csv.js';
import { keptPageName, pageOfStudent, safeFileName } from '../../web/registro/js/kept-pages.js';
import { sortGathered } from '../../web/registro/js/gather-files.js';

const HEADER = 'Data;Ora;Alunno;Esercizio;Letture;Lettura;Misura da impostare (mm);Impostazione (mm);Esito';
const NEW_HEADER = `${HEADER};Aiuto;Errore;Compito`;
const BOM = '\uFEFF';

const read = (content, options = {}) =>
  readResultsFile(new Blob([content]), { pause: () => Promise.resolve(), ...options });
const fields = (r) => [r.date, r.time, r.name, r.exercise, r.reading, r.target, r.setting, r.right, errorKindsText(r.kinds)];

describe('the kind of error of a wrong reading', () => {
  // [measurement, answer, wrong parts] in hundredths: whole mm, the half mm (50 when the
  // hundredths are 50..99) and the thimble's hundredths (0..49).
  const cases = [
    [1284, 1284, ''],
    [1284, 1234, 'MEZZO MM'],
    [1234, 1284, 'MEZZO MM'],
    [1234, 1231, 'CENTESIMI'],
    [1234, 1134, 'MM'],
    [1234, 1334, 'MM'],
    [1250, 1200, 'MEZZO MM'],
    [1250, 1249, 'MEZZO MM+CENTESIMI'],
    [1249, 1250, 'MEZZO MM+CENTESIMI'],
    [1200, 1199, 'MM+MEZZO MM+CENTESIMI'],
    [1299, 1300, 'MM+MEZZO MM+CENTESIMI'],
    [1299, 1349, 'MM+MEZZO MM'],
    [0, 2499, 'MM+MEZZO MM+CENTESIMI'],
    [2499, 2449, 'MEZZO MM'],
    [100, 150, 'MEZZO MM'],
    [1210, 1310, 'MM'],
    [1210, 1260, 'MEZZO MM'],
    [1210, 1211, 'CENTESIMI'],
  ];
  for (const [measurement, answer, expected] of cases) {
    test(`${measurement} set as ${answer}: ${expected || 'right'}`, () => {
      assert.equal(errorKindsText(errorKindsOf(measurement, answer)), expected);
    });
  }
  test('the Errore column read back, in any case and spacing; anything else is not read', () => {
    assert.equal(parseErrorKinds(''), 0);
    assert.equal(errorKindsText(parseErrorKinds('MEZZO MM+CENTESIMI')), 'MEZZO MM+CENTESIMI');
    assert.equal(errorKindsText(parseErrorKinds(' centesimi + mm ')), 'MM+CENTESIMI');
    assert.equal(errorKindsText(parseErrorKinds('MEZZO  MM')), 'MEZZO MM');
    assert.equal(parseErrorKinds('DECIMI'), null);
  });
});

describe('fields as the drill and spreadsheets write them', () => {
  test('dates', () => {
    const cases = [
      ['2026-12-15', '2026-12-15'],
      ['15/12/2026', '2026-12-15'],
      ['5/1/2027', '2027-01-05'],
      ['15.12.2026', '2026-12-15'],
      ['15-12-26', '2026-12-15'],
      ['2026-12-15 00:00:00', '2026-12-15'],
      ['2028-02-29', '2028-02-29'],
      ['2026-02-29', null],
      ['32/12/2026', null],
      ['12/2026', null],
      ['', null],
    ];
    for (const [text, expected] of cases) assert.equal(readDate(text), expected, text);
  });
  test('times', () => {
    const cases = [
      ['10:32:05', '10:32:05'],
      ['9:05:00', '09:05:00'],
      ['10.32.05', '10:32:05'],
      ['10:32', '10:32:00'],
      ['24:00:00', null],
      ['10:61:00', null],
      ['ieri', null],
    ];
    for (const [text, expected] of cases) assert.equal(readTime(text), expected, text);
  });
  test('millimetres', () => {
    const cases = [
      ['12,34', 1234],
      ['12.34', 1234],
      ['12,3', 1230],
      ['12', 1200],
      [' 0,05 ', 5],
      ['24,99', 2499],
      ['12,340', 1234],
      ['12,345', null],
      ['-1,00', null],
      ['12;34', null],
      ['', null],
    ];
    for (const [text, expected] of cases) assert.equal(readHundredths(text), expected, text);
  });
});

describe('results files, good and bad', () => {
  const drillRows = [
    '2026-12-15;10:32:05;ROSSI;1;10;1;12,84;12,34;ERRATA',
    '2026-12-15;10:32:05;ROSSI;1;10;2;7,05;7,05;ESATTA',
    '2026-12-15;10:40:11;"\'=D\'è 1+1";2;10;1;3,50;3,49;ERRATA',
  ];
  const expected = [
    ['2026-12-15', '10:32:05', 'ROSSI', 1, 1, 1284, 1234, false, 'MEZZO MM'],
    ['2026-12-15', '10:32:05', 'ROSSI', 1, 2, 705, 705, true, ''],
    ['2026-12-15', '10:40:11', "=D'è 1+1", 2, 1, 350, 349, false, 'MEZZO MM+CENTESIMI'],
  ];

  test('as the drill writes it: byte-order mark, CR LF; without the mark; with LF; CR LF split anywhere', async () => {
    const text = `${HEADER}\r\n${drillRows.join('\r\n')}\r\n`;
    for (const [what, content, options] of [
      ['the drill', BOM + text, {}],
      ['no mark', text, {}],
      ['LF', text.replaceAll('\r\n', '\n'), {}],
      ['tiny slices', BOM + text, { sliceBytes: 5 }],
      ['tiny slices, tiny reads', BOM + text, { sliceBytes: 5, readBytes: 7 }],
      ['no line end at the end', (BOM + text).slice(0, -2), {}],
    ]) {
      const result = await read(content, options);
      assert.equal(result.failure, null, what);
      assert.deepEqual(result.problems, [], what);
      assert.deepEqual(result.readings.map(fields), expected, what);
      assert.deepEqual(result.readings.map((r) => r.line), [2, 3, 4], what);
    }
  });

  test('multi-byte letters split between slices of every size', async () => {
    const rows = Array.from({ length: 12 }, (_, i) => `2026-12-15;10:00:00;NICOLÒ ÀÈ€;1;10;${i + 1};1,00;1,00;ESATTA`);
    const content = `${BOM}${HEADER}\r\n${rows.join('\r\n')}\r\n`;
    for (const [sliceBytes, readBytes] of [[1, 1], [2, 5], [3, 3], [4, 64], [7, 7], [64, 100]]) {
      const result = await read(content, { sliceBytes, readBytes });
      assert.equal(result.encoding, 'utf-8');
      assert.deepEqual(new Set(result.readings.map((r) => r.name)), new Set(['NICOLÒ ÀÈ€']), `slices of ${sliceBytes}`);
      assert.equal(result.readings.length, 12);
    }
  });

  test('the columns of the newer drill: the kind of error read from Errore, help and task kept', async () => {
    const content = [
      NEW_HEADER,
      // The Errore column wins over the rule: here it names MM where the rule finds the hundredths.
      '2026-12-16;09:00:00;BIANCHI;1;10;1;12,34;12,31;ERRATA;GUIDATO;MM;LEGGERE',
      '2026-12-16;09:00:00;BIANCHI;1;10;2;12,34;12,34;ESATTA;GUIDATO;;LEGGERE',
      // An Errore the page does not know: the rule instead.
      '2026-12-16;09:00:00;BIANCHI;1;10;3;12,34;12,84;ERRATA;GUIDATO;DECIMI;LEGGERE',
    ].join('\r\n');
    const result = await read(BOM + content);
    assert.deepEqual(result.problems, []);
    assert.deepEqual(result.readings.map((r) => errorKindsText(r.kinds)), ['MM', '', 'MEZZO MM']);
    assert.deepEqual(result.readings.map((r) => [r.help, r.task]), Array(3).fill(['GUIDATO', 'LEGGERE']));
  });

  test('re-saved by a spreadsheet: other date form, no quotes, trailing separators, dropped zeros', async () => {
    const content = [
      `${HEADER};;`,
      '15/12/2026;10:32:05;ROSSI;1;10;1;12,84;12,34;ERRATA;;',
      '15/12/2026;10:32:05;"ROSSI";1;10;2;7,05;7,05;"ESATTA";;',
      "15/12/2026;10:40:11;'=D'è 1+1;2;10;1;3,5;3,49;ERRATA;;",
    ].join('\r\n');
    const result = await read(content);
    assert.deepEqual(result.problems, []);
    assert.deepEqual(result.readings.map(fields), expected);
  });

  test('a spreadsheet\'s Windows text (Windows-1252) and its Unicode text (UTF-16, tabs)', async () => {
    const latin = Uint8Array.from(`${HEADER}\r\n2026-12-15;10:00:00;NICOL\u00d2;1;10;1;1,00;1,00;ESATTA\r\n`, (c) => c.charCodeAt(0));
    const windows = await read(latin);
    assert.equal(windows.encoding, 'windows-1252');
    assert.deepEqual(windows.readings.map((r) => r.name), ['NICOLÒ']);

    const tabbed = `${HEADER.replaceAll(';', '\t')}\r\n2026-12-15\t10:00:00\tNICOLÒ\t1\t10\t1\t1,00\t1,50\tERRATA\r\n`;
    const utf16 = new Uint8Array(2 + tabbed.length * 2);
    utf16.set([0xff, 0xfe]);
    for (let i = 0; i < tabbed.length; ++i) utf16[2 + 2 * i] = tabbed.charCodeAt(i) & 0xff, (utf16[3 + 2 * i] = tabbed.charCodeAt(i) >> 8);
    const unicode = await read(utf16, { sliceBytes: 9 });
    assert.equal(unicode.encoding, 'utf-16le');
    assert.deepEqual(unicode.readings.map(fields), [['2026-12-15', '10:00:00', 'NICOLÒ', 1, 1, 100, 150, false, 'MEZZO MM']]);
  });

  test('bad lines: each named with its line and reason, the good ones kept', async () => {
    const content = [
      HEADER,
      '2026-12-15;10:32:05;ROSSI;1;10;1;12,84;12,34;ERRATA',
      '32/13/2026;10:32:05;ROSSI;1;10;2;12,84;12,34;ERRATA',
      '',
      '2026-12-15;10:32:05;;1;10;3;12,84;12,34;ERRATA',
      '2026-12-15;10:32:05;ROSSI;1;10;4;dodici;12,34;ERRATA',
      '2026-12-15;10:32:05;ROSSI;1;10;5;12,84;12,34;FORSE',
      '2026-12-15;10:32:05;"ROSSI;1;10;6;12,84;12,34;ERRATA',
      HEADER,
      '2026-12-15;10:32:05;ROSSI;1;10;7;12,84;12,34;ERRATA',
      '2026-12-15;10:32:05;ROSSI;1;10;8;12,8',
    ].join('\r\n');
    const result = await read(BOM + content);
    assert.deepEqual(result.readings.map((r) => [r.line, r.reading]), [[2, 1], [10, 7]]);
    assert.deepEqual(
      result.problems.map((p) => p.line),
      [3, 5, 6, 7, 8, 11],
    );
    const said = result.problems.map((p) => p.text);
    assert.match(said[0], /data non valida «32\/13\/2026»: riga scartata/);
    assert.match(said[1], /manca il nome/);
    assert.match(said[2], /misura da impostare non valida «dodici»/);
    assert.match(said[3], /esito non valido «FORSE»/);
    assert.match(said[4], /riga incompleta/);
    assert.match(said[5], /^ultima riga troncata, riga incompleta \(7 colonne su 9\)/);
    assert.equal(result.problemCount, 6);
  });

  test('files that are not results files, and empty ones', async () => {
    const png = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]);
    const cases = [
      ['a list of names', 'Nome;Cognome\r\nMario;Rossi\r\n', /non è un file dei risultati: la prima riga non è l'intestazione/],
      ['columns missing', 'Data;Ora;Alunno;Esito\r\n', /mancano le colonne Esercizio, Lettura, Misura da impostare \(mm\), Impostazione \(mm\)$/],
      ['a picture', png, /non è un file di testo/],
      ['empty', '', /^file vuoto$/],
      ['a byte-order mark only', BOM, /^file vuoto$/],
      ['blank lines', '\r\n\r\n', /^file vuoto$/],
    ];
    for (const [what, content, failure] of cases) {
      const result = await read(content);
      assert.match(result.failure ?? '', failure, what);
      assert.equal(result.readings.length, 0, what);
    }
    const headerOnly = await read(`${BOM}${HEADER}\r\n`);
    assert.equal(headerOnly.failure, null);
    assert.equal(headerOnly.readings.length, 0);
  });

  test('progress in bytes after each piece, to the end', async () => {
    const rows = Array.from({ length: 200 }, (_, i) => `2026-12-15;10:00:00;ROSSI;1;10;${i + 1};1,00;1,00;ESATTA`);
    const content = `${BOM}${HEADER}\r\n${rows.join('\r\n')}\r\n`;
    const seen = [];
    const result = await read(content, { sliceBytes: 1000, readBytes: 3000, onProgress: (done, total) => seen.push([done, total]) });
    assert.equal(result.readings.length, 200);
    const size = new Blob([content]).size;
    assert.ok(seen.length >= Math.floor(size / 1000), `${seen.length} progress calls`);
    assert.deepEqual(seen.at(-1), [size, size]);
    assert.ok(seen.every(([done], i) => i === 0 || done >= seen[i - 1][0]));
  });
});

describe('merging files and students', () => {
  const reading = (over) => ({
    date: '2026-12-15', time: '10:00:00', name: 'ROSSI', key: 'rossi', exercise: 1, reading: 1,
    target: 100, setting: 100, right: true, kinds: 0, help: '', task: '', ...over,
  });

  test('the same reading from two files counts once; a different time, exercise or reading does not', () => {
    const store = createReadingStore();
    assert.deepEqual(store.add([reading({}), reading({ reading: 2 })]), { added: 2, duplicates: 0 });
    assert.deepEqual(
      store.add([reading({}), reading({ name: 'rossi' , key: 'rossi' }), reading({ time: '10:00:01' }), reading({ exercise: 2 })]),
      { added: 2, duplicates: 2 },
    );
    assert.equal(store.readings.length, 4);
  });

  test('students by name without regard to case and repeated blanks, shown as most often typed', async () => {
    const lines = [
      '2026-12-15;10:00:00;Mario  Rossi;1;10;1;1,00;1,00;ESATTA',
      '2026-12-15;10:00:00;MARIO ROSSI;1;10;2;1,00;1,00;ESATTA',
      '2026-12-15;10:00:00;"MARIO ROSSI ";1;10;3;1,00;1,00;ESATTA',
      '2026-12-16;11:00:00;mario\trossi;2;10;1;1,00;1,00;ESATTA',
      '2026-12-16;11:00:00;MARIO ROSSI;2;10;2;1,00;1,00;ESATTA',
      '2026-12-16;11:00:00;MARIO ROSSI;2;10;3;1,00;1,00;ESATTA',
      '2026-12-16;12:00:00;Anna;1;10;1;1,00;1,00;ESATTA',
      '2026-12-16;12:00:00;MARIO ROSSINI;1;10;1;1,00;1,00;ESATTA',
    ];
    const { readings } = await read(`${HEADER}\r\n${lines.join('\r\n')}\r\n`);
    const students = studentsOf(readings);
    assert.deepEqual(
      students.map((s) => [s.name, s.exercises.map((e) => e.readings.length)]),
      [['Anna', [1]], ['MARIO ROSSI', [3, 3]], ['MARIO ROSSINI', [1]]],
    );
  });

  test('the class table\'s figures for a student of five exercises', () => {
    // Exercises 1..5 on five days with 4, 2, 2, 2, 2 readings; right: 1, 2, 1, 2, 0.
    const plan = [
      ['2026-12-01', [true, false, false, false], [0, 1, 4, 4]],
      ['2026-12-02', [true, true], [0, 0]],
      ['2026-12-09', [true, false], [0, 2]],
      ['2026-12-10', [true, true], [0, 0]],
      ['2026-12-11', [false, false], [6, 4]],
    ];
    const readings = plan.flatMap(([date, verdicts, kinds], e) =>
      verdicts.map((right, i) => reading({ date, exercise: e + 1, reading: i + 1, right, kinds: kinds[i] })),
    );
    const [student] = studentsOf(readings.reverse());
    const s = studentSummary(student);
    assert.equal(s.exercises, 5);
    assert.equal(s.readings, 12);
    assert.equal(s.right, 6);
    assert.equal(s.share, 50);
    assert.equal(s.lastShare, 0);
    // Last three: 3 right of 6 (50 %); before: 3 right of 6 (50 %).
    assert.equal(s.trend, 0);
    // Wrong parts: MM 1, MEZZO MM 2 (kinds 2 and 6), CENTESIMI 4 (4, 4, 6, 4).
    assert.deepEqual(s.errorCounts, { MM: 1, 'MEZZO MM': 2, CENTESIMI: 4 });
    assert.equal(s.topError, 'CENTESIMI');
    assert.equal(s.lastDate, '2026-12-11');
    // Under four exercises, no trend; a tie names both parts.
    const [few] = studentsOf(readings.filter((r) => r.date >= '2026-12-09'));
    const f = studentSummary(few);
    assert.equal(f.trend, null);
    assert.equal(f.topError, 'MEZZO MM, CENTESIMI');
    // Date range: from the 9th.
    assert.equal(studentSummary(studentsOf(readings, { from: '2026-12-09' })[0]).exercises, 3);
    assert.equal(studentSummary(studentsOf(readings, { to: '2026-12-01' })[0]).exercises, 1);
    // Weeks from Monday: 1-2 December (week of 30/11), 9-11 December (week of 7/12).
    assert.deepEqual(
      weeklyShares([student]).map((w) => [w.week, w.readings, w.right]),
      [['2026-11-30', 6, 3], ['2026-12-07', 6, 3]],
    );
    assert.equal(weekOf('2026-11-01'), '2026-10-26');
    assert.equal(weekOf('2026-11-02'), '2026-11-02');
  });
});

test('the class table exported as the drill writes its results', () => {
  const rows = [
    { name: '=1+1', exercises: 5, readings: 12, share: 50, lastShare: 100 / 3, trend: -12.5, topError: 'MEZZO MM, CENTESIMI', lastDate: '2026-12-11' },
    { name: 'Rossi; Mario', exercises: 1, readings: 10, share: 100, lastShare: 100, trend: null, topError: null, lastDate: '2026-12-01' },
    { name: 'ANNA', exercises: 4, readings: 40, share: 2.5, lastShare: 0, trend: -0.02, topError: 'MM', lastDate: '2026-12-02' },
  ];
  assert.equal(
    classCsv(rows),
    '\uFEFFAlunno;Esercizi;Letture;Esatte (%);Esatte ultimo esercizio (%);Tendenza (punti);Errore più frequente;Ultima data\r\n' +
      '"\'=1+1";5;12;50,0;33,3;-12,5;MEZZO MM, CENTESIMI;2026-12-11\r\n' +
      '"Rossi; Mario";1;10;100,0;100,0;;;2026-12-01\r\n' +
      'ANNA;4;40;2,5;0,0;0,0;MM;2026-12-02\r\n',
  );
});

test('kept pages: the drill\'s file-name form of a name, and the pages of a student', () => {
  const names = [
    ["=D'è 1+1", 'D_e_1_1'],
    ['MARIO ROSSI', 'MARIO_ROSSI'],
    ['  NICOLÒ--', 'NICOLO'],
    ['ÆØß', 'AEOss'],
    ['CON', 'CON_'],
    ['€€€', ''],
    ['A'.repeat(39) + ' B', 'A'.repeat(39)],
  ];
  for (const [name, safe] of names) assert.equal(safeFileName(name), safe, name);
  assert.deepEqual(keptPageName('2026-12-15_10-32-05_MARIO_ROSSI-2.png'), { date: '2026-12-15', time: '10:32:05', name: 'MARIO_ROSSI-2' });
  assert.deepEqual(keptPageName('2026-12-15_10-32-05.png'), { date: '2026-12-15', time: '10:32:05', name: '' });
  assert.equal(keptPageName('foto.png'), null);
  assert.equal(pageOfStudent('MARIO_ROSSI-2', ['Mario Rossi']), true);
  assert.equal(pageOfStudent('MARIO_ROSSI', ['MARIO  ROSSI']), true);
  assert.equal(pageOfStudent('MARIO_ROSSINI', ['MARIO ROSSI']), false);
  assert.equal(pageOfStudent('MARIO_ROSSI-x', ['MARIO ROSSI']), false);
  assert.equal(pageOfStudent('', ['€€€']), false);
});

test('files gathered: results files, kept pages, and what a folder holds besides', () => {
  const entry = (path, inFolder = false) => ({ path, file: null, inFolder });
  const chosen = sortGathered([entry('risultati.csv'), entry('risultati (1).csv'), entry('copia'), entry('2026-12-15_10-32-05_ROSSI.png')]);
  assert.deepEqual(chosen.results.map((e) => e.path), ['risultati.csv', 'risultati (1).csv', 'copia']);
  assert.deepEqual(chosen.pages.map((e) => e.name.name), ['ROSSI']);
  const folder = sortGathered(
    [entry('PC1/Micrometro/risultati.csv'), entry('PC1/Micrometro/risultati_2.CSV'), entry('PC1/Micrometro/stampe/2026-12-15_10-32-05_ROSSI.png'), entry('PC1/desktop.ini'), entry('PC1/foto.png')],
    { fromFolder: true },
  );
  assert.deepEqual(folder.results.map((e) => e.path), ['PC1/Micrometro/risultati.csv', 'PC1/Micrometro/risultati_2.CSV']);
  assert.equal(folder.pages.length, 1);
  assert.equal(folder.ignored, 2);
});
