// The page's parts that need no browser: the layout's choices at the screen sizes people
// have, the on-screen keys' repeat, the exercise numbers across visits, and the names of
// the printed pages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chooseLayout, screenScale } from '../../web/js/layout.js';
import { createKeyRepeater, keypadKeys, repeatDelayMs, repeatEveryMs } from '../../web/js/keypad.js';
import { exerciseOf, lastExercise, renumberRows } from '../../web/js/results-numbers.js';
import { keptStem, parseKeptName, safeFileName, studentOfTitle } from '../../web/js/page-names.js';

const frame = { frameWidth: 640, frameHeight: 350 };
const side = 225; // 15rem at 15 px
const keys = { below: 124, beside: 166 };

test('the layout: the screen first, the panel beside it only when that costs nothing', () => {
  const cases = [
    // [window, options, expected panel, keys, scale]
    [[1600, 1000], {}, 'beside', 'off', 2],
    [[1920, 1080], {}, 'collapsed', 'off', 3], // 3x fills the width
    [[1366, 768], {}, 'collapsed', 'off', 2],
    [[1280, 800], {}, 'collapsed', 'off', 2],
    [[1024, 600], {}, 'beside', 'off', 1],
    [[1366, 657], { fill: true }, 'collapsed', 'off', 657 / 350],
    [[1024, 600], { fill: true }, 'collapsed', 'off', 1024 / 640],
    [[1600, 1000], { pixelRatio: 2 }, 'collapsed', 'off', 2.5], // 5 whole device pixels a frame pixel
    [[390, 844], { keypad: keys }, 'collapsed', 'below', 390 / 640],
    [[844, 390], { keypad: keys }, 'collapsed', 'beside', 1],
    [[844, 390], { keypad: keys, fill: true }, 'collapsed', 'beside', (844 - 166) / 640],
    [[390, 844], { keypad: keys, pixelRatio: 3 }, 'collapsed', 'below', 1170 / 640 / 3],
    [[1600, 1000], { forcedScale: 1 }, 'beside', 'off', 1],
  ];
  for (const [[width, height], options, panel, keypad, scale] of cases) {
    const layout = chooseLayout({ width, height, ...frame, sideWidth: side, ...options });
    const what = `${width}x${height} ${JSON.stringify(options)}`;
    assert.equal(layout.panel, panel, what);
    assert.equal(layout.keypad, keypad, what);
    assert.ok(Math.abs(layout.scale - scale) < 1e-9, `${what}: scale ${layout.scale}`);
  }
  assert.equal(screenScale(640, 350, 1280, 700, 1, false), 2);
  assert.equal(screenScale(640, 350, 1279, 700, 1, false), 1);
});

test('an on-screen key presses once, repeats after 400 ms every 80 ms, and lets go once', () => {
  // A clock of our own: timers run when it is moved on.
  let now = 0;
  const timers = [];
  const clock = {
    setTimeout: (f, ms) => timers.push({ f, at: now + ms, every: 0 }) - 1,
    setInterval: (f, ms) => timers.push({ f, at: now + ms, every: ms }) - 1,
    clearTimeout: (id) => id !== null && timers[id] && (timers[id].gone = true),
    clearInterval: (id) => id !== null && timers[id] && (timers[id].gone = true),
  };
  const advance = (ms) => {
    const end = now + ms;
    for (;;) {
      const due = timers.filter((t) => !t.gone && t.at <= end).sort((a, b) => a.at - b.at)[0];
      if (!due) break;
      now = due.at;
      if (due.every) due.at += due.every;
      else due.gone = true;
      due.f();
    }
    now = end;
  };
  const sent = [];
  const plus = keypadKeys.findIndex(([label]) => label === '+0,01');
  const repeater = createKeyRepeater((k) => sent.push(k), keypadKeys[plus][1], plus, clock);
  repeater.press();
  repeater.press(); // a second press while held is no new key
  advance(repeatDelayMs - 1);
  assert.deepEqual(sent.map((k) => [k.char, k.down, k.repeat]), [['+', true, false]]);
  advance(1 + repeatEveryMs * 5);
  repeater.release();
  repeater.release();
  advance(1000);
  assert.equal(sent.filter((k) => k.repeat).length, 5);
  assert.deepEqual(sent.at(-1), { ...sent[0], down: false });
  assert.ok(sent.every((k) => k.physical === sent[0].physical));
  assert.deepEqual(keypadKeys.map(([label, what]) => what.char ?? what.key),
    ['/', '-', '+', '*', 'C', 'S', 'N', 'Enter', 'F1']);
});

test('exercise numbers go on from the last one stored', () => {
  const row = (name, exercise, reading) => `2026-12-16;10:32:05;${name};${exercise};10;${reading};12,32;12,32;ESATTA\r\n`;
  const first = row('ROSSI', 1, 1) + row('ROSSI', 1, 2);
  const numbers = new Map();
  const a = renumberRows(first, 41, numbers);
  assert.equal(a.text, row('ROSSI', 42, 1) + row('ROSSI', 42, 2));
  const b = renumberRows(row('"A;""B"""', 2, 1), a.last, numbers);
  assert.equal(b.text, row('"A;""B"""', 43, 1), 'a quoted name with ; and quotes');
  assert.equal(exerciseOf(row('"A;""B"""', 7, 1).trimEnd()), 7);
  assert.equal(lastExercise([a.text, b.text, 'Data;Ora;Alunno;Esercizio\r\n']), 43);
  assert.equal(renumberRows(row('X', 1, 3), 43, numbers).text, row('X', 42, 3), 'the same exercise keeps its number');
});

test('printed pages are named as the program names the pages it keeps', () => {
  assert.equal(safeFileName("Nicolò D'Amico"), 'Nicolo_D_Amico');
  assert.equal(safeFileName('  ---  '), '');
  assert.equal(safeFileName('con'), 'con_');
  assert.equal(keptStem(new Date(2026, 11, 16, 10, 32, 5), 'MARIO ROSSI'), '2026-12-16_10-32-05_MARIO_ROSSI');
  assert.equal(keptStem(new Date(2026, 0, 2, 3, 4, 5), ''), '2026-01-02_03-04-05');
  assert.equal(studentOfTitle('Micrometro – NICOLÒ'), 'NICOLÒ');
  assert.equal(studentOfTitle('Micrometro - ANNA'), 'ANNA');
  const kept = parseKeptName('2026-12-16_10-32-05_MARIO_ROSSI-2.png');
  assert.equal(kept.student, 'MARIO ROSSI');
  assert.equal(kept.when.getTime(), new Date(2026, 11, 16, 10, 32, 5).getTime());
  assert.equal(parseKeptName('pagina.png'), null);
});
