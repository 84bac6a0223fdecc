// One results file (risultati.csv, or a copy of it under any name) read into readings:
// the columns found by the names in its header row, so that a file of the first version
// (nine columns) and one with the help, error and task columns read alike; every line
// that cannot be read is named with the reason and left out, the rest kept.
import Papa from 'papaparse';
import { readCount, readDate, readHundredths, readName, readTime, readVerdict, nameKey } from './fields.js';
import { errorKindsOf, parseErrorKinds } from './reading-parts.js';
import { linePieces } from './text-pieces.js';

// The columns, by the name in the header row (compared without case or repeated blanks).
const COLUMNS = [
  { field: 'date', title: 'Data', required: true },
  { field: 'time', title: 'Ora', required: true },
  { field: 'name', title: 'Alunno', required: true },
  { field: 'exercise', title: 'Esercizio', required: true },
  { field: 'count', title: 'Letture' },
  { field: 'reading', title: 'Lettura', required: true },
  { field: 'target', title: 'Misura da impostare (mm)', required: true },
  { field: 'setting', title: 'Impostazione (mm)', required: true },
  { field: 'verdict', title: 'Esito', required: true },
  { field: 'help', title: 'Aiuto' },
  { field: 'error', title: 'Errore' },
  { field: 'task', title: 'Compito' },
];
const REQUIRED = COLUMNS.filter((c) => c.required);
const DELIMITERS = [';', ',', '\t'];
// At most this many problems are kept per file with their text; the rest are counted.
export const PROBLEMS_KEPT = 20;

const simple = (text) => text.replace(/^\uFEFF/, '').replace(/^"|"$/g, '').replace(/\s+/g, ' ').trim().toLowerCase();
const titleKeys = new Map(COLUMNS.map((c) => [simple(c.title), c.field]));
// A spreadsheet may drop the unit: "Misura da impostare".
titleKeys.set('misura da impostare', 'target');
titleKeys.set('impostazione', 'setting');

// The header row: { delimiter, at: field -> column index, width } or a problem's text.
export function readHeader(line) {
  let best = null;
  for (const delimiter of DELIMITERS) {
    const at = {};
    const names = line.split(delimiter).map(simple);
    names.forEach((name, i) => {
      const field = titleKeys.get(name);
      if (field && at[field] === undefined) at[field] = i;
    });
    const found = REQUIRED.filter((c) => at[c.field] !== undefined).length;
    if (!best || found > best.found) best = { delimiter, at, found };
  }
  if (best.found === REQUIRED.length) {
    const width = Math.max(...Object.values(best.at)) + 1;
    return { delimiter: best.delimiter, at: best.at, width };
  }
  if (best.found === 0) {
    return { problem: "non è un file dei risultati: la prima riga non è l'intestazione delle colonne (Data;Ora;Alunno;…)" };
  }
  const missing = REQUIRED.filter((c) => best.at[c.field] === undefined).map((c) => c.title);
  return { problem: `non è un file dei risultati: mancano le colonne ${missing.join(', ')}` };
}

// Readers of one file's fields that remember what they read: a class's file repeats the
// same dates, times and names on every line.
function cachedReader(read) {
  const seen = new Map();
  return (text) => {
    let value = seen.get(text);
    if (value === undefined) {
      value = read(text);
      if (seen.size < 100_000) seen.set(text, value);
    }
    return value;
  };
}

function rowReader(header) {
  const { at, width } = header;
  const date = cachedReader(readDate);
  const time = cachedReader(readTime);
  const name = cachedReader((text) => {
    // A copy of its own, not a slice that would keep the whole piece of text alive.
    const typed = ` ${readName(text)}`.slice(1);
    return typed === '' ? null : { typed, key: nameKey(typed) };
  });
  const hundredths = cachedReader(readHundredths);
  const count = cachedReader(readCount);
  const field = (fields, key) => (at[key] === undefined ? '' : fields[at[key]] ?? '');

  // A reading, or the reason the line is left out.
  return (fields, line) => {
    if (fields.length < width) {
      return `riga incompleta (${fields.length} colonne su ${width})`;
    }
    const d = date(fields[at.date]);
    if (d === null) return `data non valida «${fields[at.date].trim()}»`;
    const t = time(fields[at.time]);
    if (t === null) return `ora non valida «${fields[at.time].trim()}»`;
    const n = name(fields[at.name]);
    if (n === null) return 'manca il nome';
    const exercise = count(fields[at.exercise]);
    if (exercise === null) return `numero dell'esercizio non valido «${fields[at.exercise].trim()}»`;
    const reading = count(fields[at.reading]);
    if (reading === null) return `numero della lettura non valido «${fields[at.reading].trim()}»`;
    const target = hundredths(fields[at.target]);
    if (target === null) return `misura da impostare non valida «${fields[at.target].trim()}»`;
    const setting = hundredths(fields[at.setting]);
    if (setting === null) return `impostazione non valida «${fields[at.setting].trim()}»`;
    const right = readVerdict(fields[at.verdict]);
    if (right === null) return `esito non valido «${fields[at.verdict].trim()}» (ESATTA o ERRATA)`;
    // The kind of error as the file says it, else worked out from the two values.
    let kinds = 0;
    if (!right) {
      const said = at.error === undefined ? null : parseErrorKinds(fields[at.error]);
      kinds = said ? said : errorKindsOf(target, setting);
    }
    return {
      line,
      date: d,
      time: t,
      name: n.typed,
      key: n.key,
      exercise,
      count: count(field(fields, 'count')),
      reading,
      target,
      setting,
      right,
      kinds,
      help: field(fields, 'help').trim().toUpperCase(),
      task: field(fields, 'task').trim().toUpperCase(),
    };
  };
}

const isBlank = (fields) => fields.every((f) => f.trim() === '');

function isHeaderAgain(fields, header) {
  return simple(fields[header.at.date] ?? '') === 'data' && simple(fields[header.at.time] ?? '') === 'ora';
}

function parseLines(text, delimiter) {
  const parsed = Papa.parse(text, { delimiter, newline: '\n', quoteChar: '"', skipEmptyLines: false });
  if (!parsed.errors.some((e) => e.code === 'MissingQuotes')) return parsed.data;
  // A quote left open would take every line after it: each line on its own instead.
  return text.split('\n').map((line) => Papa.parse(line, { delimiter, newline: '\n' }).data[0] ?? ['']);
}

// A pause that lets the page draw and answer: every 25 ms of reading, the rest of the
// work waits for a task of its own (a message, which no timer clamping delays).
function slicedPause() {
  let since = performance.now();
  const channel = typeof MessageChannel === 'function' ? new MessageChannel() : null;
  return async () => {
    if (performance.now() - since < 25) return;
    await new Promise((resolve) => {
      if (!channel) return setTimeout(resolve, 0);
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(null);
    });
    since = performance.now();
  };
}

// Reads `blob` (a File) as a results file, in slices (text-pieces.js: `sliceBytes` and
// `readBytes`). Calls onProgress(done, total) in bytes after each piece, and `pause()`
// between pieces so that the page can draw and answer meanwhile. Returns { readings,
// lines, problems: [{ line, text }] (the first few), problemCount, encoding, failure: the
// reason no line could be read, or null; failureLine }.
export async function readResultsFile(blob, { onProgress = () => {}, pause = slicedPause(), sliceBytes, readBytes } = {}) {
  const result = { readings: [], lines: 0, problems: [], problemCount: 0, encoding: 'utf-8', failure: null, failureLine: 0 };
  const problem = (line, text) => {
    result.problemCount += 1;
    if (result.problems.length < PROBLEMS_KEPT) result.problems.push({ line, text });
  };
  let header = null;
  let read = null;
  let line = 0;
  for await (const piece of linePieces(blob, { sliceBytes, readBytes })) {
    result.encoding = piece.encoding;
    let text = piece.text;
    if (text.includes('\0')) {
      result.failure = 'non è un file dei risultati: non è un file di testo';
      result.failureLine = line + 1;
      break;
    }
    const unfinished = piece.done === piece.total && !text.endsWith('\n');
    if (text.endsWith('\n')) text = text.slice(0, -1);
    else if (text === '') {
      onProgress(piece.done, piece.total);
      continue;
    }
    if (!header) {
      // The header is the first line that is not blank.
      const first = text.search(/[^\n]/);
      if (first < 0) {
        line += text.length + 1;
        continue;
      }
      line += first;
      const headerEnd = text.indexOf('\n', first);
      const headerLine = headerEnd < 0 ? text.slice(first) : text.slice(first, headerEnd);
      line += 1;
      header = readHeader(headerLine);
      if (header.problem) {
        result.failure = header.problem;
        result.failureLine = line;
        break;
      }
      read = rowReader(header);
      if (headerEnd < 0) {
        onProgress(piece.done, piece.total);
        continue;
      }
      text = text.slice(headerEnd + 1);
    }
    const rows = parseLines(text, header.delimiter);
    rows.forEach((fields, i) => {
      line += 1;
      if (isBlank(fields) || isHeaderAgain(fields, header)) return;
      const reading = read(fields, line);
      if (typeof reading !== 'string') result.readings.push(reading);
      else if (unfinished && i === rows.length - 1) problem(line, `ultima riga troncata, ${reading}: riga scartata`);
      else problem(line, `${reading}: riga scartata`);
    });
    onProgress(piece.done, piece.total);
    await pause();
  }
  result.lines = line;
  if (!header && !result.failure) result.failure = 'file vuoto';
  return result;
}
