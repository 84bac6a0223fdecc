// The translation of browser key events into the program's neutral key events, on
// events shaped as Chromium reports them for US and Italian keyboards.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  createKeyTracker,
  encodeKeyEvent,
  isBrowserKey,
  isFullScreenKey,
  keyIds,
  keyRole,
  translateKeyEvent,
} from '../../web/js/keys.js';

// A KeyboardEvent stand-in: type, key, code, modifier flags and the states
// getModifierState reports (modifiers from the flags, AltGraph and locks from `states`).
function keyEvent({ type = 'keydown', key, code = '', shift = false, ctrl = false, alt = false,
  states = [], repeat = false, isComposing = false }) {
  const on = new Set(states);
  if (shift) on.add('Shift');
  if (ctrl) on.add('Control');
  if (alt) on.add('Alt');
  return {
    type, key, code, repeat, isComposing, shiftKey: shift, ctrlKey: ctrl, altKey: alt,
    getModifierState: (name) => on.has(name),
  };
}

const translations = [
  // [what, event, expected { key, char, shift, ctrl, alt } (unlisted fields false/null)]
  ['letter', { key: 'a', code: 'KeyA' }, { char: 'a' }],
  ['Shift letter', { key: 'A', code: 'KeyA', shift: true }, { char: 'A', shift: true }],
  ['Ctrl letter keeps the letter', { key: 'a', code: 'KeyA', ctrl: true }, { char: 'a', ctrl: true }],
  ['Alt letter', { key: 'x', code: 'KeyX', alt: true }, { char: 'x', alt: true }],
  ['digit', { key: '7', code: 'Digit7' }, { char: '7' }],
  ['Italian + key', { key: '+', code: 'BracketRight' }, { char: '+' }],
  ['Italian Shift+ gives *', { key: '*', code: 'BracketRight', shift: true }, { char: '*', shift: true }],
  ['Italian - key', { key: '-', code: 'Slash' }, { char: '-' }],
  ['Italian Shift+7 gives /', { key: '/', code: 'Digit7', shift: true }, { char: '/', shift: true }],
  ['US Shift+= gives +', { key: '+', code: 'Equal', shift: true }, { char: '+', shift: true }],
  ['keypad +', { key: '+', code: 'NumpadAdd' }, { char: '+' }],
  ['keypad -', { key: '-', code: 'NumpadSubtract' }, { char: '-' }],
  ['keypad *', { key: '*', code: 'NumpadMultiply' }, { char: '*' }],
  ['keypad /', { key: '/', code: 'NumpadDivide' }, { char: '/' }],
  ['keypad digit with Num Lock', { key: '4', code: 'Numpad4', states: ['NumLock'] }, { char: '4', numLock: true }],
  ['keypad arrow without Num Lock', { key: 'ArrowLeft', code: 'Numpad4' }, { key: 'ArrowLeft' }],
  ['Italian è', { key: 'è', code: 'BracketLeft' }, { char: 'è' }],
  ['Italian ù with Shift gives §', { key: '§', code: 'Backslash', shift: true }, { char: '§', shift: true }],
  ['AltGr+ò on Windows (Ctrl+Alt reported)', { key: '@', code: 'Semicolon', ctrl: true, alt: true, states: ['AltGraph'] }, { char: '@' }],
  ['AltGr+è on Linux', { key: '[', code: 'BracketLeft', states: ['AltGraph'] }, { char: '[' }],
  ['Caps Lock letter', { key: 'Q', code: 'KeyQ', states: ['CapsLock'] }, { char: 'Q', capsLock: true }],
  ['space', { key: ' ', code: 'Space' }, { char: ' ' }],
  ['F1', { key: 'F1', code: 'F1' }, { key: 'F1' }],
  ['Shift F12', { key: 'F12', code: 'F12', shift: true }, { key: 'F12', shift: true }],
  ['Enter', { key: 'Enter', code: 'Enter' }, { key: 'Enter' }],
  ['keypad Enter', { key: 'Enter', code: 'NumpadEnter' }, { key: 'NumpadEnter' }],
  ['Backspace', { key: 'Backspace', code: 'Backspace' }, { key: 'Backspace' }],
  ['Tab', { key: 'Tab', code: 'Tab' }, { key: 'Tab' }],
  ['Escape', { key: 'Escape', code: 'Escape' }, { key: 'Escape' }],
  ['Delete', { key: 'Delete', code: 'Delete' }, { key: 'Delete' }],
  ['right Shift', { key: 'Shift', code: 'ShiftRight', shift: true }, { key: 'ShiftRight', shift: true }],
  ['left Ctrl', { key: 'Control', code: 'ControlLeft', ctrl: true }, { key: 'ControlLeft', ctrl: true }],
  ['left Alt', { key: 'Alt', code: 'AltLeft', alt: true }, { key: 'AltLeft', alt: true }],
  ['Pause', { key: 'Pause', code: 'Pause' }, { key: 'Pause' }],
  ['Scroll Lock', { key: 'ScrollLock', code: 'ScrollLock', states: ['ScrollLock'] }, { key: 'ScrollLock', scrollLock: true }],
  ['Caps Lock key', { key: 'CapsLock', code: 'CapsLock' }, { key: 'CapsLock' }],
];

test('key events become neutral key events', async (t) => {
  for (const [what, init, expected] of translations) {
    await t.test(what, () => {
      const k = translateKeyEvent(keyEvent(init));
      assert.deepEqual(k, {
        down: true, repeat: false, key: null, char: null, shift: false, ctrl: false, alt: false,
        capsLock: false, numLock: false, scrollLock: false, ...expected,
      });
    });
  }
});

test('keys that are no key for the program give no event', () => {
  for (const init of [
    { key: 'Dead', code: 'BracketLeft' },
    { key: 'a', code: 'KeyA', isComposing: true },
    { key: 'AltGraph', code: 'AltRight', states: ['AltGraph'] },
    { key: 'Unidentified', code: '' },
    { key: 'Meta', code: 'MetaLeft' },
  ]) {
    assert.equal(translateKeyEvent(keyEvent(init)), null, init.key);
  }
});

test('encoding: key id, code point beyond 16 bits, flags', () => {
  const e = encodeKeyEvent(translateKeyEvent(keyEvent({ key: 'F1', code: 'F1', shift: true, states: ['NumLock'] })));
  assert.deepEqual(e, { down: 1, keyId: keyIds.F1, codePoint: 0, flags: 1 | 16, physical: 0 });
  const emoji = encodeKeyEvent(translateKeyEvent(keyEvent({ key: '😀', code: 'KeyA', ctrl: true, type: 'keyup' })));
  assert.deepEqual(emoji, { down: 0, keyId: 0, codePoint: 0x1f600, flags: 2, physical: 0 });
  assert.equal(keyIds.F1, 1);
  assert.equal(keyIds.F12, 12);
});

test('every press gets its release, with the press\'s own identity', async (t) => {
  const sent = [];
  const tracker = createKeyTracker((k) => sent.push(k));
  const last = () => sent.at(-1);

  await t.test('Shift let go before "+": the release is of "+"', () => {
    tracker.handle(keyEvent({ key: '+', code: 'Equal', shift: true }));
    tracker.handle(keyEvent({ type: 'keyup', key: '=', code: 'Equal' }));
    assert.equal(last().char, '+');
    assert.equal(last().down, false);
  });

  await t.test('a press and its release name the same physical key, other keys others', () => {
    const before = sent.length;
    tracker.handle(keyEvent({ key: 'a', code: 'KeyA' }));
    tracker.handle(keyEvent({ key: 'b', code: 'KeyB' }));
    tracker.handle(keyEvent({ type: 'keyup', key: 'A', code: 'KeyA', shift: true }));
    tracker.handle(keyEvent({ type: 'keyup', key: 'b', code: 'KeyB' }));
    const [aDown, bDown, aUp, bUp] = sent.slice(before).map((k) => encodeKeyEvent(k));
    assert.ok(aDown.physical > 0 && bDown.physical > 0);
    assert.notEqual(aDown.physical, bDown.physical);
    assert.deepEqual([aUp.physical, aUp.codePoint, aUp.down], [aDown.physical, 97, 0]);
    assert.equal(bUp.physical, bDown.physical);
  });

  await t.test('a release without a press is dropped', () => {
    const before = sent.length;
    tracker.handle(keyEvent({ type: 'keyup', key: 'b', code: 'KeyB' }));
    assert.equal(sent.length, before);
  });

  await t.test('repeats are presses again', () => {
    tracker.handle(keyEvent({ key: 'c', code: 'KeyC' }));
    tracker.handle(keyEvent({ key: 'c', code: 'KeyC', repeat: true }));
    assert.deepEqual([last().down, last().repeat], [true, true]);
    assert.equal(tracker.heldCount(), 1);
  });

  await t.test('losing the focus releases every held key', () => {
    tracker.handle(keyEvent({ key: 'Shift', code: 'ShiftLeft', shift: true }));
    const before = sent.length;
    tracker.releaseAll();
    const released = sent.slice(before);
    assert.deepEqual(released.map((k) => [k.char ?? k.key, k.down]).sort(), [['ShiftLeft', false], ['c', false]]);
    assert.equal(tracker.heldCount(), 0);
  });

  await t.test('the Ctrl press Windows sends before AltGr is taken back', () => {
    tracker.handle(keyEvent({ key: 'Control', code: 'ControlLeft', ctrl: true }));
    tracker.handle(keyEvent({ key: 'AltGraph', code: 'AltRight', ctrl: true, alt: true, states: ['AltGraph'] }));
    assert.deepEqual([last().key, last().down], ['ControlLeft', false]);
    tracker.handle(keyEvent({ key: '@', code: 'Semicolon', ctrl: true, alt: true, states: ['AltGraph'] }));
    assert.deepEqual([last().char, last().ctrl, last().alt], ['@', false, false]);
    const before = sent.length;
    tracker.handle(keyEvent({ type: 'keyup', key: 'Control', code: 'ControlLeft' }));
    tracker.handle(keyEvent({ type: 'keyup', key: 'AltGraph', code: 'AltRight' }));
    tracker.handle(keyEvent({ type: 'keyup', key: '@', code: 'Semicolon' }));
    assert.deepEqual(sent.slice(before).map((k) => [k.char ?? k.key, k.down]), [['@', false]]);
  });
});

test('whose each key is: the drill\'s, the browser\'s, or both (modifiers)', () => {
  const cases = [
    // The drill's keys: characters, Enter, Backspace, F1, the keypad, the arrows.
    [{ key: 'p', code: 'KeyP' }, 'program'],
    [{ key: 'A', code: 'KeyA', shift: true }, 'program'],
    [{ key: '+', code: 'BracketRight' }, 'program'],
    [{ key: '/', code: 'Digit7', shift: true }, 'program'],
    [{ key: 'ò', code: 'Semicolon' }, 'program'],
    [{ key: ' ', code: 'Space' }, 'program'],
    [{ key: '@', code: 'Semicolon', ctrl: true, alt: true, states: ['AltGraph'] }, 'program'],
    [{ key: 'F1', code: 'F1' }, 'program'],
    [{ key: 'Enter', code: 'Enter' }, 'program'],
    [{ key: 'Enter', code: 'NumpadEnter' }, 'program'],
    [{ key: 'Backspace', code: 'Backspace' }, 'program'],
    [{ key: '+', code: 'NumpadAdd', ctrl: true }, 'program'],
    [{ key: 'ArrowLeft', code: 'Numpad4' }, 'program'],
    [{ key: 'ArrowUp', code: 'ArrowUp' }, 'program'],
    [{ key: 'Pause', code: 'Pause' }, 'program'],
    // Modifier and lock keys: the program follows them, the browser keeps them.
    [{ key: 'Control', code: 'ControlLeft', ctrl: true }, 'shared'],
    [{ key: 'Alt', code: 'AltLeft', alt: true }, 'shared'],
    [{ key: 'Shift', code: 'ShiftRight', shift: true }, 'shared'],
    [{ key: 'CapsLock', code: 'CapsLock' }, 'shared'],
    [{ key: 'AltGraph', code: 'AltRight', states: ['AltGraph'] }, 'shared'],
    // The browser's: everything else.
    [{ key: 'p', code: 'KeyP', ctrl: true }, 'browser'],
    [{ key: 'r', code: 'KeyR', ctrl: true }, 'browser'],
    [{ key: 'F5', code: 'F5' }, 'browser'],
    [{ key: 'F11', code: 'F11' }, 'browser'],
    [{ key: '+', code: 'Equal', ctrl: true, shift: true }, 'browser'],
    [{ key: 'a', code: 'KeyA', ctrl: true }, 'browser'],
    [{ key: 'l', code: 'KeyL', ctrl: true }, 'browser'],
    [{ key: 'd', code: 'KeyD', alt: true }, 'browser'],
    [{ key: 'F6', code: 'F6' }, 'browser'],
    [{ key: 'f', code: 'KeyF', ctrl: true }, 'browser'],
    [{ key: 's', code: 'KeyS', ctrl: true }, 'browser'],
    [{ key: 'd', code: 'KeyD', ctrl: true }, 'browser'],
    [{ key: 'h', code: 'KeyH', ctrl: true }, 'browser'],
    [{ key: 'j', code: 'KeyJ', ctrl: true }, 'browser'],
    [{ key: 'u', code: 'KeyU', ctrl: true }, 'browser'],
    [{ key: 'ArrowLeft', code: 'ArrowLeft', alt: true }, 'browser'],
    [{ key: 'ArrowRight', code: 'ArrowRight', alt: true }, 'browser'],
    [{ key: 'Tab', code: 'Tab' }, 'browser'],
    [{ key: 'Tab', code: 'Tab', shift: true }, 'browser'],
    [{ key: 'Escape', code: 'Escape' }, 'browser'],
    [{ key: 'Dead', code: 'BracketLeft' }, 'browser'],
    [{ key: 'Home', code: 'Home' }, 'browser'],
  ];
  for (const [init, role] of cases) {
    assert.equal(keyRole(keyEvent(init)), role, JSON.stringify(init));
    assert.equal(isBrowserKey(keyEvent(init)), role === 'browser', JSON.stringify(init));
  }
  assert.equal(isFullScreenKey(keyEvent({ key: 'Enter', code: 'Enter', alt: true })), true);
  assert.equal(isFullScreenKey(keyEvent({ key: 'Enter', code: 'Enter' })), false);
  assert.equal(isFullScreenKey(keyEvent({ key: 'Enter', code: 'Enter', alt: true, type: 'keyup' })), false);
});
