// The teacher's register: reads any number of results files (and the printed pages the
// drill kept), merges them and shows the class table, the class charts and each
// student's page; exports the table and prints. Everything happens in this page: no
// request ever leaves it.
import { showChart } from './charts.js';
import { errorKindsChart, weeklyChart } from './chart-data.js';
import { classCsv } from './class-csv.js';
import { createClassTable } from './class-table.js';
import { createReadingStore, dateSpan, errorCounts, studentSummary, studentsOf, weeklyShares } from './class-data.js';
import { filesOfDrop, filesOfInput, sortGathered } from './gather-files.js';
import { counted } from './italian-text.js';
import { classSheet, rangeText, studentSheet } from './print-view.js';
import { createRemembered } from './remembered.js';
import { readResultsFile } from './results-file.js';
import { createStudentView } from './student-view.js';

const byId = (id) => document.getElementById(id);
const store = createReadingStore();
const keptPages = []; // [{ path, name: { date, time, name }, blob }]
const readFiles = []; // [{ path, file }] every file read, results and pages, for "Ricorda"
const remembered = createRemembered();
let range = { from: '', to: '' };
let students = [];
let summaries = [];
let shownStudent = null; // the key of the student whose page is open

const classTable = createClassTable(byId('class-table'), { onStudent: openStudent });
const studentView = createStudentView();

function element(tag, text, className) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (className) e.className = className;
  return e;
}

function classCharts() {
  const readings = students.flatMap((s) => s.exercises.flatMap((e) => e.readings));
  const wrong = readings.filter((r) => !r.right).length;
  return { errorChart: errorKindsChart(errorCounts(readings), wrong), weekChart: weeklyChart(weeklyShares(students)) };
}

// Everything shown, again from the readings (after a load or a new date range).
function refresh() {
  printChosen = false;
  students = studentsOf(store.readings, range);
  summaries = students.map(studentSummary);
  const any = store.readings.length > 0;
  byId('class-view').hidden = !any || shownStudent !== null;
  byId('clear-files').hidden = readFiles.length === 0;
  const span = dateSpan(store.readings);
  for (const input of [byId('from-date'), byId('to-date')]) {
    input.min = span.first;
    input.max = span.last;
  }
  const exercises = students.reduce((n, s) => n + s.exercises.length, 0);
  const readings = summaries.reduce((n, s) => n + s.readings, 0);
  byId('class-summary').textContent =
    `${counted(students.length, 'alunno', 'alunni')}, ${counted(exercises, 'esercizio', 'esercizi')}, ` +
    `${counted(readings, 'lettura', 'letture')}. ${rangeText(range, dateSpan(store.readings))}.`;
  classTable.show(summaries);
  if (any && shownStudent === null) {
    const { errorChart, weekChart } = classCharts();
    showChart(byId('error-chart'), errorChart);
    showChart(byId('week-chart'), weekChart);
  }
  if (shownStudent !== null) openStudent(shownStudent);
}

function openStudent(key) {
  const index = students.findIndex((s) => s.key === key);
  if (index < 0) {
    showClass();
    return;
  }
  shownStudent = key;
  printChosen = false;
  byId('class-view').hidden = true;
  byId('student-view').hidden = false;
  studentView.show(students[index], summaries[index], keptPages);
  byId('student-title').tabIndex = -1;
  byId('student-title').focus();
}

function showClass() {
  const was = shownStudent;
  shownStudent = null;
  byId('student-view').hidden = true;
  refresh();
  if (was !== null) byId('class-table').querySelector(`tr[data-student="${CSS.escape(was)}"] button`)?.focus();
}

// ---- Reading files ----

function setProgress(text, fraction) {
  byId('progress-box').hidden = text === null;
  if (text === null) return;
  byId('progress-text').textContent = text;
  byId('progress').value = fraction;
}

function describeFile(item, path, result, { added, duplicates }) {
  item.replaceChildren();
  if (result.failure) {
    item.className = 'failed';
    const where = result.failureLine ? `, riga ${result.failureLine}` : '';
    item.append(element('strong', path), `${where}: ${result.failure}.`);
    return;
  }
  const n = result.readings.length;
  const parts = [counted(n, 'riga letta', 'righe lette')];
  if (duplicates > 0) parts.push(`${duplicates} già presenti in altri file`);
  if (result.problemCount > 0) parts.push(counted(result.problemCount, 'riga scartata', 'righe scartate'));
  if (result.encoding === 'windows-1252') parts.push('letto come testo di Windows (Windows-1252)');
  if (result.encoding.startsWith('utf-16')) parts.push('letto come testo Unicode (UTF-16)');
  item.className = result.problemCount > 0 ? 'warned' : n === 0 ? 'empty' : 'read';
  item.append(element('strong', path), `: ${parts.join(', ')}.`);
  item.dataset.rows = String(n);
  item.dataset.added = String(added);
  if (result.problemCount > 0) {
    const problems = element('ul', undefined, 'problems');
    for (const p of result.problems) problems.append(element('li', `${path}, riga ${p.line}: ${p.text}`));
    const more = result.problemCount - result.problems.length;
    if (more > 0) problems.append(element('li', `… e altre ${counted(more, 'riga scartata', 'righe scartate')}.`));
    item.append(problems);
  }
}

async function readGathered(files, { fromFolder = false, remember = true } = {}) {
  const { results, pages, ignored } = sortGathered(files, { fromFolder });
  const list = byId('file-list');
  const totalBytes = results.reduce((n, r) => n + r.file.size, 0) || 1;
  let doneBytes = 0;
  document.body.dataset.state = 'reading';
  for (const [i, entry] of results.entries()) {
    const item = element('li', `${entry.path}: lettura…`);
    list.append(item);
    const label = `Lettura di ${entry.path} (${i + 1} di ${results.length})…`;
    setProgress(label, doneBytes / totalBytes);
    let result;
    try {
      result = await readResultsFile(entry.file, {
        onProgress: (done, total) => setProgress(label, (doneBytes + (done / (total || 1)) * entry.file.size) / totalBytes),
      });
    } catch (error) {
      result = { readings: [], failure: `non si può leggere (${error?.message ?? error})` };
    }
    describeFile(item, entry.path, result, store.add(result.readings));
    result.readings = null;
    doneBytes += entry.file.size;
  }
  for (const page of pages) keptPages.push({ path: page.path, name: page.name, blob: page.file });
  if (pages.length > 0) list.append(element('li', `${counted(pages.length, 'pagina stampata', 'pagine stampate')} (immagini della cartella stampe).`, 'read'));
  if (ignored > 0) list.append(element('li', `${counted(ignored, 'altro file', 'altri file')} della cartella non ${ignored === 1 ? 'è' : 'sono'} dei risultati: ignorat${ignored === 1 ? 'o' : 'i'}.`, 'ignored'));
  const kept = [...results, ...pages].map(({ path, file }) => ({ path, file }));
  readFiles.push(...kept);
  setProgress(null);
  refresh();
  document.body.dataset.state = 'idle';
  if (remember && byId('remember').checked) await rememberFiles(kept);
}

// Loads one after the other, in the order given.
let loading = Promise.resolve();
function load(files, options) {
  loading = loading.then(() => readGathered(files, options)).catch((error) => {
    console.error(error);
    setProgress(null);
    document.body.dataset.state = 'idle';
  });
  return loading;
}

byId('pick-files').addEventListener('change', (event) => {
  load(filesOfInput(event.target.files));
  event.target.value = '';
});
byId('pick-folder').addEventListener('change', (event) => {
  load(filesOfInput(event.target.files), { fromFolder: true });
  event.target.value = '';
});
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) document.body.classList.remove('dragging');
});
document.addEventListener('drop', async (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  load(await filesOfDrop(event.dataTransfer));
});

byId('clear-files').addEventListener('click', async () => {
  store.clear();
  keptPages.length = 0;
  readFiles.length = 0;
  byId('file-list').replaceChildren();
  shownStudent = null;
  byId('student-view').hidden = true;
  refresh();
  if (byId('remember').checked) await remembered.forget();
});

// ---- Remembering ----

function rememberStatus(text) {
  byId('remember-status').textContent = text;
  byId('forget').hidden = !byId('remember').checked;
}

async function rememberFiles(files) {
  try {
    await remembered.add(files);
    rememberStatus('I file letti sono ricordati su questo computer, in questo browser.');
  } catch (error) {
    rememberStatus(`Non si possono ricordare i file: ${error?.message ?? error}`);
  }
}

async function forget() {
  byId('remember').checked = false;
  try {
    await remembered.forget();
    rememberStatus('Dimenticato: su questo computer non resta nessun file del registro.');
  } catch (error) {
    rememberStatus(`Non si può dimenticare: ${error?.message ?? error}`);
  }
}

byId('remember').addEventListener('change', async (event) => {
  if (event.target.checked) await rememberFiles(readFiles);
  else await forget();
});
byId('forget').addEventListener('click', forget);

// The files remembered at an earlier visit, read again.
async function recall() {
  let files = [];
  try {
    files = await remembered.files();
  } catch (error) {
    rememberStatus(`I file ricordati non si possono leggere: ${error?.message ?? error}`);
  }
  if (files.length === 0) return;
  byId('remember').checked = true;
  rememberStatus(`${counted(files.length, 'file ricordato', 'file ricordati')} su questo computer.`);
  await load(files, { fromFolder: true, remember: false });
}

// ---- Date range ----

byId('date-range').addEventListener('change', () => {
  range = { from: byId('from-date').value, to: byId('to-date').value };
  refresh();
});
byId('date-range').addEventListener('submit', (event) => event.preventDefault());
byId('all-dates').addEventListener('click', () => {
  byId('from-date').value = '';
  byId('to-date').value = '';
  range = { from: '', to: '' };
  refresh();
});

// ---- Export and print ----

function saveFile(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

byId('export-csv').addEventListener('click', () => {
  saveFile(new Blob([classCsv(classTable.shownRows())], { type: 'text/csv;charset=utf-8' }), 'registro-classe.csv');
});

// Fills the print view: 'class', 'all' (the class, then a page per student) or a
// student's key.
function preparePrint(what) {
  const period = rangeText(range, dateSpan(store.readings));
  const sheets = [];
  if (what === 'class' || what === 'all') {
    sheets.push(classSheet({ rows: classTable.shownRows(), columns: classTable.columns, range: period, ...classCharts() }));
  }
  const wanted = what === 'all' ? classTable.shownRows().map((s) => s.key) : what === 'class' ? [] : [what];
  for (const key of wanted) {
    const i = students.findIndex((s) => s.key === key);
    if (i >= 0) sheets.push(studentSheet({ student: students[i], summary: summaries[i], range: period }));
  }
  byId('print-view').replaceChildren(...sheets);
  printChosen = true;
}

// Printing from the browser's menu prints what is on the screen, unless a print button
// (or the console) has just chosen what to print.
let printChosen = false;
function print(what) {
  preparePrint(what);
  window.print();
}
window.addEventListener('beforeprint', () => {
  if (!printChosen && store.readings.length > 0) preparePrint(shownStudent ?? 'class');
});
window.addEventListener('afterprint', () => {
  printChosen = false;
});
byId('print-class').addEventListener('click', () => print('class'));
byId('print-all').addEventListener('click', () => print('all'));
byId('print-student').addEventListener('click', () => print(shownStudent));
byId('back-to-class').addEventListener('click', showClass);

// Reachable from the browser's console and the page's tests.
window.registro = { load, preparePrint, loading: () => loading, ready: recall() };
document.body.dataset.state = 'idle';
