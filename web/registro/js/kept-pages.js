// The printed pages the drill keeps in the data folder's stampe/, named by the time the
// page was sent and the student: 2026-12-15_10-32-05_MARIO_ROSSI.png (-2, -3 … when the
// name was taken). The name part is the drill's file-name form of the student's name.

// Letters of U+00C0..U+00FF without their accents; '' for the two signs among them.
const LATIN1_LETTERS = [
  'A', 'A', 'A', 'A', 'A', 'A', 'AE', 'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',
  'D', 'N', 'O', 'O', 'O', 'O', 'O', '', 'O', 'U', 'U', 'U', 'U', 'Y', 'TH', 'ss',
  'a', 'a', 'a', 'a', 'a', 'a', 'ae', 'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',
  'd', 'n', 'o', 'o', 'o', 'o', 'o', '', 'o', 'u', 'u', 'u', 'u', 'y', 'th', 'y',
];
const LONGEST_SAFE_NAME = 40;
const DEVICE_NAME = /^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])$/i;

function letters(character) {
  if (/^[A-Za-z0-9_-]$/.test(character)) return character;
  const code = character.codePointAt(0);
  if (code >= 0xc0 && code <= 0xff) return LATIN1_LETTERS[code - 0xc0];
  if (code === 0x0192) return 'f';
  return '';
}

const trimSeparators = (name) => name.replace(/^[_-]+|[_-]+$/g, '');

// The name as the drill puts it in a file name: letters without accents, digits, '-' and
// '_' (one '_' for any run of other characters), at most 40 characters.
export function safeFileName(name) {
  let safe = '';
  for (const character of name) {
    const part = letters(character);
    if (part === '' || part === '_') {
      if (safe !== '' && !safe.endsWith('_')) safe += '_';
    } else {
      safe += part;
    }
  }
  safe = trimSeparators(safe);
  if (safe.length > LONGEST_SAFE_NAME) safe = trimSeparators(safe.slice(0, LONGEST_SAFE_NAME));
  if (DEVICE_NAME.test(safe)) safe += '_';
  return safe;
}

// A kept page's file name -> { date, time, name } (name '' when the page had none), or
// null for any other file.
export function keptPageName(fileName) {
  const m = /^(\d{4}-\d{2}-\d{2})_(\d{2})-(\d{2})-(\d{2})(?:_(.+?))?\.png$/i.exec(fileName);
  if (!m) return null;
  return { date: m[1], time: `${m[2]}:${m[3]}:${m[4]}`, name: m[5] ?? '' };
}

// Whether a kept page's name part belongs to a student typed as any of `typedNames`
// ("ROSSI" matches ROSSI and ROSSI-2, without regard to case).
export function pageOfStudent(pageName, typedNames) {
  const wanted = pageName.toLowerCase();
  for (const typed of typedNames) {
    const safe = safeFileName(typed).toLowerCase();
    if (safe === '') continue;
    if (wanted === safe) return true;
    if (wanted.startsWith(`${safe}-`) && /^\d+$/.test(wanted.slice(safe.length + 1))) return true;
  }
  return false;
}
