// Names of the printed pages: the student's name from the print job's title, and file
// names made as the program makes those of the pages it keeps
// (2026-12-16_10-32-05_MARIO_ROSSI.png, runtime/process/kept_pages.cpp), so that a saved
// PDF is named like the kept picture of the same page.

const LONGEST_SAFE_NAME = 40;

// Letters of U+00C0..U+00FF without their accents; '' for the two signs among them.
const latin1Letters = [
  'A', 'A', 'A', 'A', 'A', 'A', 'AE', 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',
  'D', 'N', 'O', 'O', 'O', 'O', 'O', '', 'O', 'U', 'U', 'U', 'U', 'Y', 'TH', 'ss',
  'a', 'a', 'a', 'a', 'a', 'a', 'ae', 'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',
  'd', 'n', 'o', 'o', 'o', 'o', 'o', '', 'o', 'u', 'u', 'u', 'u', 'y', 'th', 'y',
];

function fileNameLetters(char) {
  const code = char.codePointAt(0);
  if (/^[A-Za-z0-9_-]$/.test(char)) return char;
  if (code >= 0xc0 && code <= 0xff) return latin1Letters[code - 0xc0];
  if (code === 0x0192) return 'f';
  return '';
}

const trimSeparators = (name) => name.replace(/^[-_]+|[-_]+$/g, '');

// The student's name as the program writes it into file names.
export function safeFileName(name) {
  let safe = '';
  for (const char of name) {
    const letters = fileNameLetters(char);
    if (letters === '' || letters === '_') {
      if (safe !== '' && !safe.endsWith('_')) safe += '_';
    } else {
      safe += letters;
    }
  }
  safe = trimSeparators(safe);
  if (safe.length > LONGEST_SAFE_NAME) safe = trimSeparators(safe.slice(0, LONGEST_SAFE_NAME));
  if (/^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])$/i.test(safe)) safe += '_';
  return safe;
}

const two = (n) => String(n).padStart(2, '0');

// 2026-12-16_10-32-05_MARIO_ROSSI: local date and time, then the name.
export function keptStem(when, student) {
  const stem =
    `${when.getFullYear()}-${two(when.getMonth() + 1)}-${two(when.getDate())}_` +
    `${two(when.getHours())}-${two(when.getMinutes())}-${two(when.getSeconds())}`;
  const name = safeFileName(student);
  return name === '' ? stem : `${stem}_${name}`;
}

// The student of a print job's title ("Micrometro – MARIO ROSSI" or with a hyphen).
export function studentOfTitle(title) {
  const match = /^Micrometro\s*[–-]\s*(.*)$/.exec(title ?? '');
  return match ? match[1] : '';
}

// What a kept page's file name says: { when: Date, student } (the name with its
// underscores as blanks); null for a name of another form.
export function parseKeptName(fileName) {
  const match = /^([0-9]{4})-([0-9]{2})-([0-9]{2})_([0-9]{2})-([0-9]{2})-([0-9]{2})(?:_(.*?))?(?:-[0-9]+)?\.png$/.exec(
    fileName,
  );
  if (!match) return null;
  const [, y, mo, d, h, mi, s, name = ''] = match;
  return {
    when: new Date(Number(y), Number(mo) - 1, Number(d), Number(h), Number(mi), Number(s)),
    student: name.replace(/_/g, ' '),
  };
}

// 16/12/2026 10:32
export function whenText(when) {
  return `${two(when.getDate())}/${two(when.getMonth() + 1)}/${when.getFullYear()} ${two(when.getHours())}:${two(when.getMinutes())}`;
}
