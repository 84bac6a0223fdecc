// The print view: what goes on paper (or into a PDF), A4. One page holds the class table
// and the two class charts; on request, one page more for each student (or a student's
// page alone), each with the student's figures, chart and exercises.
import { chartPicture } from './charts.js';
import { studentChart } from './chart-data.js';
import { exerciseShares } from './class-data.js';
import { dateText } from './italian-text.js';
import { exerciseScore, exerciseTitle, studentSummaryText } from './student-view.js';
import { errorKindsText } from './reading-parts.js';

function element(tag, text, className) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (className) e.className = className;
  return e;
}

function table(headings, rows) {
  const t = element('table');
  const head = element('tr');
  for (const h of headings) head.append(element('th', h));
  t.append(element('thead'));
  t.tHead.append(head);
  const body = element('tbody');
  for (const cells of rows) {
    const tr = element('tr');
    for (const c of cells) tr.append(element('td', c));
    body.append(tr);
  }
  t.append(body);
  return t;
}

function picture(chart, caption, width, height) {
  const figure = element('figure', undefined, 'print-chart');
  const source = chartPicture(chart, width, height);
  if (source) {
    const image = element('img');
    image.src = source;
    image.alt = caption;
    figure.append(image);
  } else {
    figure.append(element('p', 'Nessun dato.'));
  }
  figure.append(element('figcaption', caption));
  return figure;
}

// `range` is the sentence that says which dates the figures cover.
export function classSheet({ rows, columns, errorChart, weekChart, range }) {
  const sheet = element('section', undefined, 'sheet class-sheet');
  sheet.append(element('h1', 'Registro della classe'), element('p', range, 'range'));
  const titles = ['Alunno', 'Esercizi', 'Letture', 'Esatte', 'Ultimo esercizio', 'Tendenza', 'Errore più frequente', 'Ultima data'];
  const order = Object.keys(columns);
  sheet.append(table(titles, rows.map((s) => order.map((c) => columns[c].text(s)))));
  const charts = element('div', undefined, 'print-charts');
  charts.append(
    picture(errorChart, 'Errori della classe per tipo', 340, 240),
    picture(weekChart, 'Letture esatte della classe per settimana', 340, 240),
  );
  sheet.append(charts);
  return sheet;
}

export function studentSheet({ student, summary, range }) {
  const sheet = element('section', undefined, 'sheet student-sheet');
  sheet.append(element('h1', student.name), element('p', range, 'range'), element('p', studentSummaryText(summary)));
  sheet.append(picture(studentChart(exerciseShares(student)), 'Letture esatte per esercizio', 680, 200));
  const rows = [...student.exercises].reverse().map((e) => {
    const wrong = e.readings.filter((r) => !r.right).map((r) => errorKindsText(r.kinds));
    const kinds = [...new Set(wrong)].join(', ');
    return [exerciseTitle(e).replace(/^Esercizio del /, ''), exerciseScore(e), kinds || '—'];
  });
  sheet.append(table(['Esercizio del', 'Esatte', 'Errori'], rows));
  return sheet;
}

// "Dal 01/12/2026 al 15/12/2026" for the dates chosen, else the dates the readings span.
export function rangeText({ from, to }, span) {
  const first = from || span.first;
  const last = to || span.last;
  if (!first) return 'Nessuna lettura.';
  return first === last ? `Il ${dateText(first)}` : `Dal ${dateText(first)} al ${dateText(last)}`;
}
