// Reference pictures from the desktop runtime: the headless program (the runtime and the
// drill with the memory-only platform) played with a key script, and the reading screen
// drawn for given values by a native tool. Both come from the headless build that
// tests/web/run.sh makes in build-web/headless/.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { readPng } from './png.mjs';
import { screenRows } from './screen-text.mjs';

export const headlessBuild =
  process.env.MICROMETRO_HEADLESS_BUILD ?? new URL('../../../build-web/headless/', import.meta.url).pathname;
const headlessProgram = path.join(headlessBuild, 'micrometro');
const readingTool = path.join(headlessBuild, 'tests/web/tools/web_reading_reference');

// Runs the headless program with a key script (names as in headless_platform.cpp: one
// character, or Enter, Backspace, F1, ...) that ends the program, and returns every frame
// it showed, in order, with its text rows.
export async function playHeadless(keys, { timeout = 120_000 } = {}) {
  const output = mkdtempSync(path.join(os.tmpdir(), 'micrometro-reference-'));
  try {
    const child = spawn(headlessProgram, [], {
      env: { ...process.env, MICROMETRO_HEADLESS_KEYS: keys, MICROMETRO_HEADLESS_OUTPUT: output },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    const status = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        child.kill('SIGKILL');
        reject(new Error(`the headless program did not end within ${timeout} ms (keys: ${keys})`));
      }, timeout);
      child.on('exit', (code, signal) => {
        clearTimeout(timer);
        resolve(code ?? signal);
      });
    });
    if (status !== 0) throw new Error(`the headless program ended with ${status}`);
    return readdirSync(output)
      .filter((name) => /^frame-\d+\.png$/.test(name))
      // Before its first frame the program writes an empty file.
      .filter((name) => statSync(path.join(output, name)).size > 0)
      .sort()
      .map((name) => {
        const image = readPng(path.join(output, name));
        return { ...image, rows: screenRows(image) };
      });
  } finally {
    rmSync(output, { recursive: true, force: true });
  }
}

// The last frame whose text passes `accept(rows joined by newlines)`.
export function lastFrameWhere(frames, accept) {
  const found = frames.findLast((frame) => accept(frame.rows.join('\n')));
  if (!found) throw new Error('no reference frame shows that screen');
  return found;
}

// The reading screen for the given values, as the desktop draws it.
export function readingReference({ reading, right, wrong, target, setting }) {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'micrometro-reading-'));
  try {
    const file = path.join(folder, 'reading.png');
    // Measurement and setting in hundredths of a millimetre (1232 for 12.32 mm).
    const hundredths = ({ mm, hundredths }) => mm * 100 + hundredths;
    const values = [reading, right, wrong, hundredths(target), hundredths(setting)];
    execFileSync(readingTool, [file, ...values.map(String)], { stdio: ['ignore', 'ignore', 'inherit'] });
    return readPng(file);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
