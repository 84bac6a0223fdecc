// A student's own page: every exercise with its readings, a chart of the share right per
// exercise over time, and the printed pages the drill kept for the student.
import { showChart } from './charts.js';
import { studentChart } from './chart-data.js';
import { exerciseShares } from './class-data.js';
import { counted, dateText, millimetresText, percentText } from './italian-text.js';
import { errorKindsText } from './reading-parts.js';
import { pageOfStudent } from './kept-pages.js';

function element(tag, text, className) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (className) e.className = className;
  return e;
}

// "8 esatte su 10 (80 %)".
export function exerciseScore(exercise) {
  const n = exercise.readings.length;
  return `${exercise.right} esatte su ${n} (${percentText((100 * exercise.right) / n)})`;
}

// "Esercizio del 15/12/2026 alle 10:32:05", with its help level and task when the file
// names them and they are not the plain drill's.
export function exerciseTitle(exercise) {
  const extra = [];
  if (exercise.task && exercise.task !== 'IMPOSTARE') extra.push(`compito ${exercise.task}`);
  if (exercise.help && exercise.help !== 'NESSUNO') extra.push(`aiuto ${exercise.help}`);
  const title = `Esercizio del ${dateText(exercise.date)} alle ${exercise.time}`;
  return extra.length ? `${title} (${extra.join(', ')})` : title;
}

// The sentence under a student's name.
export function studentSummaryText(summary) {
  const parts = [
    `${counted(summary.exercises, 'esercizio', 'esercizi')}, ${counted(summary.readings, 'lettura', 'letture')}`,
    `esatte ${percentText(summary.share)}`,
    `nell'ultimo esercizio ${percentText(summary.lastShare)} (${dateText(summary.lastDate)})`,
  ];
  parts.push(summary.topError ? `errore più frequente: ${summary.topError}` : 'nessun errore');
  return `${parts.join('; ')}.`;
}

function readingsTable(exercise) {
  const table = element('table', undefined, 'readings');
  const head = element('tr');
  for (const title of ['Lettura', 'Misura da impostare (mm)', 'Impostazione (mm)', 'Esito', 'Errore']) {
    const th = element('th', title);
    th.scope = 'col';
    head.append(th);
  }
  table.append(element('thead'));
  table.tHead.append(head);
  const body = element('tbody');
  for (const r of exercise.readings) {
    const tr = element('tr', undefined, r.right ? 'right' : 'wrong');
    tr.append(
      element('td', String(r.reading), 'number'),
      element('td', millimetresText(r.target), 'number'),
      element('td', millimetresText(r.setting), 'number'),
      element('td', r.right ? 'ESATTA' : 'ERRATA'),
      element('td', errorKindsText(r.kinds)),
    );
    body.append(tr);
  }
  table.append(body);
  return table;
}

// Kept pages: [{ name: { date, time, name }, blob }].
export function pagesOfStudent(student, keptPages) {
  const typed = [...student.names.keys()];
  return keptPages
    .filter((p) => pageOfStudent(p.name.name, typed))
    .sort((a, b) => (`${a.name.date} ${a.name.time}` < `${b.name.date} ${b.name.time}` ? 1 : -1));
}

export function createStudentView(doc = document) {
  const byId = (id) => doc.getElementById(id);
  let urls = [];

  // Shows `student` (from studentsOf) with its `summary` (studentSummary) and the kept
  // pages that bear its name.
  function show(student, summary, keptPages) {
    byId('student-title').textContent = student.name;
    const other = [...student.names.keys()].filter((n) => n !== student.name);
    const said = studentSummaryText(summary);
    byId('student-summary').textContent = other.length ? `${said} Scritto anche: ${other.join(', ')}.` : said;
    showChart(byId('student-chart'), studentChart(exerciseShares(student)));

    const list = byId('student-exercises');
    const newestFirst = [...student.exercises].reverse();
    list.replaceChildren(
      ...newestFirst.map((exercise, i) => {
        const details = element('details', undefined, 'exercise');
        details.open = i === 0;
        const summaryLine = element('summary');
        summaryLine.append(element('span', exerciseTitle(exercise)), ' — ', element('span', exerciseScore(exercise)));
        details.append(summaryLine, readingsTable(exercise));
        return details;
      }),
    );

    for (const url of urls) URL.revokeObjectURL(url);
    urls = [];
    const pages = pagesOfStudent(student, keptPages);
    byId('no-kept-pages').hidden = pages.length > 0;
    byId('kept-pages').replaceChildren(
      ...pages.map((page) => {
        const url = URL.createObjectURL(page.blob);
        urls.push(url);
        const figure = element('figure', undefined, 'kept-page');
        const image = element('img');
        image.src = url;
        image.alt = `Pagina stampata il ${dateText(page.name.date)} alle ${page.name.time}`;
        image.addEventListener('click', () => figure.classList.toggle('large'));
        figure.append(image, element('figcaption', `${dateText(page.name.date)} ${page.name.time} — ${page.path}`));
        return figure;
      }),
    );
  }

  return { show };
}
