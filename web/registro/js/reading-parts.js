// The three parts a person reads off a micrometer, and which of them a wrong reading got
// wrong. A value in hundredths of a millimetre (1284 for 12,84 mm) is whole millimetres
// (12), the half millimetre (50 when the thimble is past it, else 0) and the thimble's
// hundredths (0..49, here 34): the drill explains a wrong reading with the same parts.

// Error kinds as bits, so that a reading can be wrong in several parts at once.
export const MM = 1;
export const HALF_MM = 2;
export const HUNDREDTHS = 4;

// The kinds in the order the results file names them, with their names there.
export const ERROR_KINDS = [
  { bit: MM, code: 'MM' },
  { bit: HALF_MM, code: 'MEZZO MM' },
  { bit: HUNDREDTHS, code: 'CENTESIMI' },
];

export function readingParts(hundredths) {
  const inMillimetre = hundredths % 100;
  return {
    mm: Math.floor(hundredths / 100),
    half: inMillimetre >= 50 ? 50 : 0,
    thimble: hundredths % 50,
  };
}

// The parts in which `answer` differs from `measurement` (0 when they agree).
export function errorKindsOf(measurement, answer) {
  const m = readingParts(measurement);
  const a = readingParts(answer);
  return (m.mm !== a.mm ? MM : 0) | (m.half !== a.half ? HALF_MM : 0) | (m.thimble !== a.thimble ? HUNDREDTHS : 0);
}

// "MEZZO MM+CENTESIMI" for HALF_MM | HUNDREDTHS; "" for none.
export function errorKindsText(kinds) {
  return ERROR_KINDS.filter((kind) => kinds & kind.bit)
    .map((kind) => kind.code)
    .join('+');
}

// The Errore column's text back to bits; null when it names something else.
export function parseErrorKinds(text) {
  const trimmed = text.trim();
  if (trimmed === '') return 0;
  let kinds = 0;
  for (const part of trimmed.split('+')) {
    const code = part.trim().replace(/\s+/g, ' ').toUpperCase();
    const kind = ERROR_KINDS.find((k) => k.code === code);
    if (!kind) return null;
    kinds |= kind.bit;
  }
  return kinds;
}
