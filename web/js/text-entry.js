// Typing on a phone: while the program waits for text (a name), touching the screen puts
// the focus on an unseen text field, which brings up the device's own keyboard. Every
// character typed there, and Backspace and Enter, go to the program as the keys a
// keyboard would send (keys.js), accented letters included. The field itself keeps only
// a filler, so that Backspace always has something to delete and reports itself.

const FILLER = '  ';

function characterKey(char, down) {
  return {
    down,
    repeat: false,
    key: null,
    char,
    shift: false,
    ctrl: false,
    alt: false,
    capsLock: false,
    numLock: false,
    scrollLock: false,
  };
}

function namedKey(key, down) {
  return { ...characterKey(null, down), key };
}

// send(k): the page's key path for neutral key events; physical(name) gives the number
// of a physical key; onKeyEvent(event): the screen's own handler for keyboard events.
export function createTextEntry(field, { send, physical, onKeyEvent }) {
  let wanted = false;

  function tap(k) {
    const number = physical(k.key ?? `char:${k.char}`);
    send({ ...k, down: true, physical: number });
    send({ ...k, down: false, physical: number });
  }

  function reset() {
    field.value = FILLER;
    field.setSelectionRange(FILLER.length, FILLER.length);
  }

  field.addEventListener('input', () => {
    const value = field.value;
    if (value.startsWith(FILLER)) {
      for (const char of value.slice(FILLER.length)) {
        if (char === '\n' || char === '\r') tap(namedKey('Enter', true));
        else tap(characterKey(char, true));
      }
    } else {
      // Backspace took away part of the filler: one Backspace per character gone.
      const removed = Math.max(1, FILLER.length - value.length);
      for (let i = 0; i < removed; ++i) tap(namedKey('Backspace', true));
    }
    reset();
  });

  // Enter submits nothing; keys without a character (F1, the arrows) from a keyboard
  // attached to the device take the screen's own path. Characters and Backspace come
  // through `input`.
  const onKey = (event) => {
    if (event.isComposing || event.key === 'Unidentified' || event.key === 'Process') return;
    if (event.key.length === 1 || event.key === 'Backspace' || event.key === 'Dead') return;
    onKeyEvent(event);
  };
  field.addEventListener('keydown', onKey);
  field.addEventListener('keyup', onKey);

  // Called on a touch of the screen: true when the field took the focus.
  function offer() {
    if (!wanted) return false;
    reset();
    field.focus({ preventScroll: true });
    return true;
  }

  function setWanted(on, { onDone }) {
    wanted = on;
    if (!on && document.activeElement === field) {
      field.blur();
      onDone();
    }
  }

  reset();
  return { offer, setWanted, isWanted: () => wanted, hasFocus: () => document.activeElement === field };
}
