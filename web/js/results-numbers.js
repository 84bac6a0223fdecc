// The exercise numbers of the results file in the browser. The program numbers exercises
// from 1 each time it starts, and in the browser it starts at each visit; the site's
// storage keeps the rows of every visit, so each exercise stored gets the number after
// the last one stored instead. Rows are those the program writes:
// Data;Ora;Alunno;Esercizio;... with the name in double quotes when it needs them.

const EXERCISE_FIELD = 3;

// Where each field of a row starts and ends ([start, end) pairs), quotes respected.
function fieldSpans(row) {
  const spans = [];
  let start = 0;
  let quoted = false;
  for (let i = 0; i <= row.length; ++i) {
    const c = row[i];
    if (quoted) {
      if (c === '"' && row[i + 1] === '"') ++i;
      else if (c === '"') quoted = false;
    } else if (c === '"' && i === start) {
      quoted = true;
    } else if (c === ';' || i === row.length) {
      spans.push([start, i]);
      start = i + 1;
    }
  }
  return spans;
}

// The exercise number of a row (no line end), or null for a row of another form.
export function exerciseOf(row) {
  const spans = fieldSpans(row);
  if (spans.length <= EXERCISE_FIELD) return null;
  const [start, end] = spans[EXERCISE_FIELD];
  const text = row.slice(start, end);
  return /^[0-9]+$/.test(text) ? Number(text) : null;
}

// The rows (whole lines, CR LF) with their exercise numbers replaced: each number of this
// visit gets one stored number, the first after `lastStored`, in the order they come.
// `numbers` (this visit's number -> stored number) is kept across calls.
export function renumberRows(text, lastStored, numbers = new Map()) {
  let last = lastStored;
  const lines = text.split('\r\n');
  const out = lines.map((row) => {
    const spans = fieldSpans(row);
    if (row === '' || spans.length <= EXERCISE_FIELD) return row;
    const [start, end] = spans[EXERCISE_FIELD];
    const visit = row.slice(start, end);
    if (!/^[0-9]+$/.test(visit)) return row;
    if (!numbers.has(visit)) numbers.set(visit, ++last);
    return `${row.slice(0, start)}${numbers.get(visit)}${row.slice(end)}`;
  });
  return { text: out.join('\r\n'), last, numbers };
}

// The highest exercise number among stored rows (texts of whole lines).
export function lastExercise(texts) {
  let last = 0;
  for (const text of texts) {
    for (const row of text.split('\r\n')) {
      const n = exerciseOf(row);
      if (n !== null && n > last) last = n;
    }
  }
  return last;
}
