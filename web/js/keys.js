// Turns the browser's keyboard events into neutral key events for the program:
// a key identity for keys that type no character, the character a key types under the
// user's own layout, and the modifier and lock states. The browser already applied the
// layout, Shift and Caps Lock to `key`, so "+", "-", "*" and "/" arrive as characters
// whichever keys typed them (main keys under any layout, or the keypad).

// Identities of the keys that type no character. The number sent to the program is the
// position in this list plus one (0 means "no such key": the event is a character).
export const keyNames = Object.freeze([
  'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12',
  'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
  'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete',
  'Enter', 'NumpadEnter', 'Tab', 'Backspace', 'Escape',
  'ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight', 'AltLeft', 'AltRight',
  'Pause', 'ScrollLock', 'NumLock', 'CapsLock',
]);

export const keyIds = Object.freeze(Object.fromEntries(keyNames.map((n, i) => [n, i + 1])));

// Bits of `flags` in the encoded event.
export const keyFlags = Object.freeze({
  shift: 1,
  ctrl: 2,
  alt: 4,
  capsLock: 8,
  numLock: 16,
  scrollLock: 32,
  repeat: 64,
});

// Keys whose `key` value names the key, whatever physical key gave it: the keypad's
// arrows and Home/End with Num Lock off arrive as `Numpad8` + `ArrowUp` and are the
// cursor keys for the program, as on the desktop.
const navigationKeys = new Set([
  'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown',
  'Insert', 'Delete',
]);

// Keys named by their physical position: left and right modifiers differ only there,
// and Enter is told apart from the keypad's Enter.
const physicalKeys = new Set([
  'Enter', 'NumpadEnter', 'Tab', 'Backspace', 'Escape',
  'ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight', 'AltLeft', 'AltRight',
  'Pause', 'ScrollLock', 'NumLock', 'CapsLock',
]);

const functionKey = /^F([1-9]|1[0-2])$/;

function keyName(event) {
  if (navigationKeys.has(event.key)) return event.key;
  if (functionKey.test(event.key)) return event.key;
  if (physicalKeys.has(event.code)) return event.code;
  // Some layouts and keyboards report Pause only through `key`.
  if (event.key === 'Pause') return 'Pause';
  return null;
}

// The single Unicode character `key` holds, or null ("Enter", "Dead", "Unidentified").
function typedCharacter(key) {
  if (typeof key !== 'string' || key.length === 0 || key.length > 2) return null;
  const codePoint = key.codePointAt(0);
  if (String.fromCodePoint(codePoint) !== key) return null;
  if (codePoint < 0x20 || codePoint === 0x7f) return null;
  return key;
}

function state(event, name) {
  return typeof event.getModifierState === 'function' ? event.getModifierState(name) : false;
}

// The neutral key event for a keydown/keyup, or null when the event is no key for the
// program (a dead key waiting for its letter, an input method composing, AltGr itself).
//   { down, repeat, key: name or null, char: one character or null,
//     shift, ctrl, alt, capsLock, numLock, scrollLock }
export function translateKeyEvent(event) {
  if (event.isComposing || event.key === 'Dead' || event.key === 'Process') return null;
  // AltGr is a layout's second Shift: it picks characters and is no key of its own.
  if (event.key === 'AltGraph') return null;
  const altGraph = state(event, 'AltGraph');
  const name = keyName(event);
  const char = name ? null : typedCharacter(event.key);
  if (!name && !char) return null;
  return {
    down: event.type === 'keydown',
    repeat: event.type === 'keydown' && event.repeat === true,
    key: name,
    char,
    shift: state(event, 'Shift'),
    // With AltGr the browser may also report Ctrl and Alt (Windows does): the character
    // it gives is typed plainly, never a Ctrl or Alt combination.
    ctrl: altGraph ? false : state(event, 'Control'),
    alt: altGraph ? false : state(event, 'Alt'),
    capsLock: state(event, 'CapsLock'),
    numLock: state(event, 'NumLock'),
    scrollLock: state(event, 'ScrollLock'),
  };
}

// The five numbers handed to the program: down (0/1), key id (0 for a character), the
// character's Unicode code point (0 for a key without one), the flag bits, and the
// number of the physical key (0 when unknown), the same for a press and its release.
export function encodeKeyEvent(k) {
  let flags = 0;
  for (const [name, bit] of Object.entries(keyFlags)) if (k[name]) flags |= bit;
  return {
    down: k.down ? 1 : 0,
    keyId: k.key ? keyIds[k.key] : 0,
    codePoint: k.char ? k.char.codePointAt(0) : 0,
    flags,
    physical: k.physical ?? 0,
  };
}

// Modifier and lock keys: the program follows their states, and the browser keeps them.
const sharedKeys = new Set([
  'ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight', 'AltLeft', 'AltRight',
  'CapsLock', 'NumLock', 'ScrollLock',
]);
const arrowKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight']);

// Whose a key is while the screen has the keyboard:
//   'program'  a key the drill uses (characters, Enter, Backspace, F1, the keypad, the
//              arrows; and Pause): sent to the program, the browser's own action blocked
//   'shared'   a modifier or lock key: sent to the program, which follows its state, and
//              left to the browser as well
//   'browser'  every other key, never sent to the program: the address bar (Ctrl+L,
//              Alt+D, F6), find, save, history, back and forward, reload, Tab between the
//              page's buttons, and any Ctrl or Alt combination the drill has no use for
export function keyRole(event) {
  if (event.key === 'AltGraph' || sharedKeys.has(event.code)) return 'shared';
  const altGraph = state(event, 'AltGraph');
  const ctrl = event.ctrlKey && !altGraph;
  const alt = event.altKey && !altGraph;
  if (event.code?.startsWith('Numpad')) return alt ? 'browser' : 'program';
  if (event.key === 'Pause') return 'program';
  if (arrowKeys.has(event.key)) return alt ? 'browser' : 'program';
  if (ctrl || alt) return 'browser';
  if (['F1', 'Enter', 'Backspace'].includes(event.key)) return 'program';
  if (event.isComposing || event.key === 'Dead') return 'browser';
  return typedCharacter(event.key) !== null ? 'program' : 'browser';
}

export function isBrowserKey(event) {
  return keyRole(event) === 'browser';
}

// Alt+Enter switches the page's full screen; it is the page's key, not the program's.
export function isFullScreenKey(event) {
  return (
    event.type === 'keydown' &&
    event.key === 'Enter' &&
    event.altKey &&
    !event.ctrlKey &&
    !state(event, 'AltGraph')
  );
}

// Follows the keys held down so that every press gets its matching release, even when
// the release reports another character (Shift let go first) or never comes (the page
// lost the focus). Keys are remembered by physical key, and each physical key gets a
// number of its own (`physical` in the events sent) for the program's own pairing.
export function createKeyTracker(send) {
  const held = new Map();
  const physicalNumbers = new Map();
  const numberOf = (physical) => {
    if (!physicalNumbers.has(physical)) physicalNumbers.set(physical, physicalNumbers.size + 1);
    return physicalNumbers.get(physical);
  };
  // Windows sends a Ctrl press before AltGr: that Ctrl is taken back when AltGr follows.
  let altGraphHeld = false;

  function handle(event) {
    if (event.key === 'AltGraph') {
      altGraphHeld = event.type === 'keydown';
      if (altGraphHeld && held.has('ControlLeft')) release('ControlLeft');
      return;
    }
    if (altGraphHeld && event.code === 'ControlLeft') return;
    const physical = event.code || event.key;
    if (event.type === 'keyup') {
      if (held.has(physical)) release(physical);
      return;
    }
    const translated = translateKeyEvent(event);
    if (!translated) return;
    const k = { ...translated, physical: numberOf(physical) };
    held.set(physical, k);
    send(k);
  }

  function release(physical) {
    const k = held.get(physical);
    held.delete(physical);
    send({ ...k, down: false, repeat: false });
  }

  // Lets go of everything: the focus went elsewhere and the releases would be lost.
  function releaseAll() {
    for (const physical of [...held.keys()]) release(physical);
    altGraphHeld = false;
  }

  return { handle, releaseAll, heldCount: () => held.size, physicalNumber: numberOf };
}
