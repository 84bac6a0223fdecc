// The class table: an HTML table (it reads with a screen reader and copies into a
// spreadsheet), one row per student, sorted by any column with a click on its title.
import { dateText, percentText, trendText } from './italian-text.js';

// Each column: how its cell reads, and its sort value (null sorts last either way).
const COLUMNS = {
  name: { text: (s) => s.name, value: (s) => s.name, textual: true },
  exercises: { text: (s) => String(s.exercises), value: (s) => s.exercises },
  readings: { text: (s) => String(s.readings), value: (s) => s.readings },
  share: { text: (s) => percentText(s.share), value: (s) => s.share },
  lastShare: { text: (s) => percentText(s.lastShare), value: (s) => s.lastShare },
  trend: { text: (s) => trendText(s.trend), value: (s) => s.trend },
  topError: { text: (s) => s.topError ?? '—', value: (s) => s.topError, textual: true },
  lastDate: { text: (s) => dateText(s.lastDate), value: (s) => s.lastDate, textual: true },
};

export function sortRows(rows, { column, descending }) {
  const { value, textual } = COLUMNS[column];
  const byName = (a, b) => a.name.localeCompare(b.name, 'it');
  return [...rows].sort((a, b) => {
    const va = value(a);
    const vb = value(b);
    if (va === null || vb === null) return va === vb ? byName(a, b) : va === null ? 1 : -1;
    const order = textual ? String(va).localeCompare(String(vb), 'it') : va - vb;
    return (descending ? -order : order) || byName(a, b);
  });
}

// table: the #class-table element; onStudent(key) when a name is clicked.
export function createClassTable(table, { onStudent }) {
  let rows = [];
  let sort = { column: 'name', descending: false };
  const body = table.tBodies[0];

  function render() {
    const sorted = sortRows(rows, sort);
    for (const th of table.tHead.rows[0].cells) {
      const column = th.dataset.column;
      th.setAttribute('aria-sort', column === sort.column ? (sort.descending ? 'descending' : 'ascending') : 'none');
    }
    const fragment = document.createDocumentFragment();
    for (const s of sorted) {
      const tr = document.createElement('tr');
      tr.dataset.student = s.key;
      for (const [column, { text }] of Object.entries(COLUMNS)) {
        const cell = document.createElement(column === 'name' ? 'th' : 'td');
        if (column === 'name') {
          cell.scope = 'row';
          const button = document.createElement('button');
          button.type = 'button';
          button.className = 'student-link';
          button.textContent = text(s);
          button.addEventListener('click', () => onStudent(s.key));
          cell.append(button);
        } else {
          cell.textContent = text(s);
        }
        cell.dataset.column = column;
        if (column === 'trend' && s.trend !== null) cell.className = s.trend >= 0.5 ? 'up' : s.trend <= -0.5 ? 'down' : '';
        tr.append(cell);
      }
      fragment.append(tr);
    }
    body.replaceChildren(fragment);
    return sorted;
  }

  for (const th of table.tHead.rows[0].cells) {
    th.querySelector('button').addEventListener('click', () => {
      const column = th.dataset.column;
      // A new column sorts up for text, down for figures (the best first); again, reversed.
      sort =
        sort.column === column
          ? { column, descending: !sort.descending }
          : { column, descending: !COLUMNS[column].textual };
      render();
    });
  }

  return {
    // Shows these summaries (studentSummary() rows).
    show(summaries) {
      rows = summaries;
      render();
    },
    // The rows in the order shown.
    shownRows: () => sortRows(rows, sort),
    columns: COLUMNS,
  };
}
