// Results files for the register's tests: made by the drill itself (the headless program
// playing students with a key script into a data folder, as on a lab PC), and read back
// with a plain parser of the tests' own, so that the register's figures are checked
// against a computation that shares no code with the page.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { headlessBuild } from './references.mjs';

const headlessProgram = path.join(headlessBuild, 'micrometro');

// Keys for the readings of one exercise: each setting changed by a different amount from
// the drill's starting point (the measurement's whole millimetres), so that right readings
// and every kind of error turn up.
const readingKeys = ['', '+', '* * * * *', '/', '', '*', '- -', '* * * * * +', '', '+ + +'];

// One student's exercise of ten readings from the title: the name spelled key by key;
// `print` answers the print question.
export function exerciseKeys(name, { print = false } = {}) {
  let keys = `x ${[...name].map((c) => (c === ' ' ? 'Space' : c)).join(' ')} Enter S S`;
  for (const extra of readingKeys) keys += ` ${extra} C S x`.replace(/ +/g, ' ');
  return `${keys} ${print ? 'S' : 'N'}`;
}

// Runs the headless program with a data folder and a key script that ends with the exit
// question; resolves when it has ended.
export function playIntoFolder(dataFolder, keys, { timeout = 240_000 } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(headlessProgram, ['--data-dir', dataFolder], {
      env: { ...process.env, MICROMETRO_HEADLESS_KEYS: `${keys} F1 S x` },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let errors = '';
    child.stderr.on('data', (chunk) => (errors += chunk));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`the headless program did not end within ${timeout} ms`));
    }, timeout);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      if (code === 0 && errors === '') resolve();
      else reject(new Error(`the headless program ended with ${code ?? signal}: ${errors}`));
    });
  });
}

// ---- The tests' own reading of results files ----

// Fields of one line: ';' between them, double quotes around a field (doubled inside).
function splitLine(line, separator) {
  const fields = [];
  let at = 0;
  for (;;) {
    if (line[at] === '"') {
      let value = '';
      let i = at + 1;
      for (;;) {
        const quote = line.indexOf('"', i);
        if (quote < 0) throw new Error(`open quote in ${line}`);
        value += line.slice(i, quote);
        if (line[quote + 1] === '"') {
          value += '"';
          i = quote + 2;
        } else {
          at = quote + 1;
          break;
        }
      }
      fields.push(value);
    } else {
      const end = line.indexOf(separator, at);
      fields.push(end < 0 ? line.slice(at) : line.slice(at, end));
      at = end < 0 ? line.length : end;
    }
    if (at >= line.length) break;
    at += 1; // the separator
    if (at === line.length) fields.push('');
  }
  return fields;
}

const twoDigits = (n) => String(n).padStart(2, '0');

// The rows of a results file's text, as { date, time, name, exercise, reading, target,
// setting, right, error (null when the file has no Errore column) }, dates as ISO.
export function rowsOf(text) {
  const lines = text.replace(/^\uFEFF/, '').split(/\r?\n/).filter((l) => l !== '');
  const header = splitLine(lines[0], ';');
  const column = (name) => header.indexOf(name);
  const errorColumn = column('Errore');
  return lines.slice(1).map((line) => {
    const f = splitLine(line, ';');
    const value = (name) => f[column(name)];
    const [a, b, c] = value('Data').split(/[-/]/);
    const date = a.length === 4 ? `${a}-${b}-${c}` : `${c}-${twoDigits(b)}-${twoDigits(a)}`;
    const mm = (text) => Math.round(Number(text.replace(',', '.')) * 100);
    let name = value('Alunno');
    if (/^'[=+\-@]/.test(name)) name = name.slice(1);
    return {
      date,
      time: value('Ora'),
      name,
      exercise: Number(value('Esercizio')),
      reading: Number(value('Lettura')),
      target: mm(value('Misura da impostare (mm)')),
      setting: mm(value('Impostazione (mm)')),
      right: value('Esito') === 'ESATTA',
      error: errorColumn < 0 ? null : f[errorColumn],
    };
  });
}

// The parts of a wrong reading, as the drill's explanations name them: whole millimetres,
// the half millimetre (passed or not), the thimble's hundredths.
export function wrongParts(target, setting) {
  const parts = (v) => [Math.trunc(v / 100), v % 100 >= 50, v % 50];
  const [t, s] = [parts(target), parts(setting)];
  return ['MM', 'MEZZO MM', 'CENTESIMI'].filter((_, i) => t[i] !== s[i]);
}

// A results line written by hand (the drill's conventions).
export function resultsLine({ date, time, name, exercise, reading, target, setting, extra = [] }) {
  const mm = (h) => `${Math.floor(h / 100)},${twoDigits(h % 100)}`;
  const quotedName = /^[=+\-@]/.test(name) ? `"'${name}"` : /[;" ]$|^ /.test(name) ? `"${name}"` : name;
  const verdict = target === setting ? 'ESATTA' : 'ERRATA';
  return [date, time, quotedName, exercise, 10, reading, mm(target), mm(setting), verdict, ...extra].join(';');
}
