// The class table as a file for a spreadsheet, written as the drill writes risultati.csv:
// UTF-8 with a byte-order mark, ';' between fields, decimal commas, a header row in
// Italian, CR LF line ends, and names that a spreadsheet can never take for a formula.
import { decimalText } from './italian-text.js';

export const CLASS_CSV_HEADER = [
  'Alunno',
  'Esercizi',
  'Letture',
  'Esatte (%)',
  'Esatte ultimo esercizio (%)',
  'Tendenza (punti)',
  'Errore più frequente',
  'Ultima data',
];

// A text field: quoted (inner quotes doubled) when it holds ';', '"', CR or LF or begins
// or ends with a blank; a text beginning with '=', '+', '-', '@', TAB or CR gets an
// apostrophe in front, inside the quotes, and stays text.
export function textField(text) {
  const formula = /^[=+\-@\t\r]/.test(text);
  const quoted = formula || /[;"\r\n]/.test(text) || /^ | $/.test(text);
  if (!quoted) return text;
  return `"${formula ? "'" : ''}${text.replaceAll('"', '""')}"`;
}

const number = (value) => (value === null ? '' : decimalText(value, 1));

// `rows`: studentSummary() results in the order shown.
export function classCsv(rows) {
  const lines = [CLASS_CSV_HEADER.join(';')];
  for (const s of rows) {
    lines.push(
      [
        textField(s.name),
        String(s.exercises),
        String(s.readings),
        number(s.share),
        number(s.lastShare),
        number(s.trend),
        s.topError ?? '',
        s.lastDate,
      ].join(';'),
    );
  }
  return `\uFEFF${lines.join('\r\n')}\r\n`;
}
