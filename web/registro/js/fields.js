// Reading the fields of a results file, as the drill writes them and as a spreadsheet may
// have re-saved them: each reader returns the value, or null for a field it cannot read.

// 2026-12-15 as written; 15/12/2026, 15/12/26, 15.12.2026 or 15-12-2026 from a
// spreadsheet set up for Italian; a time after the date (a cell typed as date and time)
// is ignored. -> "2026-12-15"
export function readDate(text) {
  const t = text.trim();
  let year, month, day;
  let m = /^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T].*)?$/.exec(t);
  if (m) {
    [year, month, day] = [Number(m[1]), Number(m[2]), Number(m[3])];
  } else {
    m = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{2}|\d{4})(?:[ T].*)?$/.exec(t);
    if (!m) return null;
    [day, month, year] = [Number(m[1]), Number(m[2]), Number(m[3])];
    if (m[3].length === 2) year += 2000;
  }
  if (month < 1 || month > 12 || day < 1) return null;
  const daysInMonth = new Date(Date.UTC(year, month, 0)).getUTCDate();
  if (day > daysInMonth) return null;
  return `${year}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
}

// 10:32:05 as written; 10.32.05, 9:05:00, or 10:32 without the seconds. -> "10:32:05"
export function readTime(text) {
  const m = /^(\d{1,2})[:.](\d{2})(?:[:.](\d{2}))?$/.exec(text.trim());
  if (!m) return null;
  const [h, min, s] = [Number(m[1]), Number(m[2]), Number(m[3] ?? 0)];
  if (h > 23 || min > 59 || s > 59) return null;
  return [h, min, s].map((n) => String(n).padStart(2, '0')).join(':');
}

// A millimetre value with a decimal comma (12,34) or point, or fewer decimals (12,3 or 12,
// as a spreadsheet drops trailing zeros). -> hundredths (1234)
export function readHundredths(text) {
  const m = /^(\d{1,3})(?:[.,](\d{1,2})0*)?$/.exec(text.trim());
  if (!m) return null;
  return Number(m[1]) * 100 + Number((m[2] ?? '0').padEnd(2, '0'));
}

// A whole number of at least 1 (1, or 1,0 from a spreadsheet).
export function readCount(text) {
  const m = /^(\d{1,9})(?:[.,]0+)?$/.exec(text.trim());
  if (!m || Number(m[1]) < 1) return null;
  return Number(m[1]);
}

// ESATTA -> true, ERRATA -> false.
export function readVerdict(text) {
  const v = text.trim().toUpperCase();
  if (v === 'ESATTA') return true;
  if (v === 'ERRATA') return false;
  return null;
}

// The name as typed: the drill puts an apostrophe before a name that a spreadsheet would
// take for a formula (=, +, -, @, tab, CR), which is not part of the name.
export function readName(text) {
  const name = /^'[=+\-@\t\r]/.test(text) ? text.slice(1) : text;
  return name.trim();
}

// The key students are grouped by: case, accents written as two characters, and repeated
// or surrounding blanks do not matter.
export function nameKey(name) {
  return name.normalize('NFC').replace(/\s+/g, ' ').trim().toLocaleLowerCase('it');
}
