// The on-screen keys for touch screens: one large button for each key the drill uses. A
// button sends the very key event the keyboard sends (keys.js), so the program cannot tell
// them apart; held down it repeats as a held key does, after 400 ms every 80 ms.

// [label, what it sends, spoken name]: a character, or a key without one.
export const keypadKeys = Object.freeze([
  ['−0,10', { char: '/' }, 'meno un decimo'],
  ['−0,01', { char: '-' }, 'meno un centesimo'],
  ['+0,01', { char: '+' }, 'più un centesimo'],
  ['+0,10', { char: '*' }, 'più un decimo'],
  ['C', { char: 'C' }, 'C'],
  ['S', { char: 'S' }, 'S'],
  ['N', { char: 'N' }, 'N'],
  ['Invio', { key: 'Enter' }, 'Invio'],
  ['Esci', { key: 'F1' }, 'Esci (F1)'],
]);

export const repeatDelayMs = 400;
export const repeatEveryMs = 80;

// Physical key numbers of the buttons, far from those the keyboard's keys are given.
const FIRST_PHYSICAL = 10_000;

function keyEvent(what, index, down, repeat) {
  return {
    down,
    repeat,
    key: what.key ?? null,
    char: what.char ?? null,
    shift: false,
    ctrl: false,
    alt: false,
    capsLock: false,
    numLock: false,
    scrollLock: false,
    physical: FIRST_PHYSICAL + index,
  };
}

// Presses and repeats one key while it is held; `send(k)` takes neutral key events.
// `timers` is for tests (setTimeout/clearTimeout/setInterval/clearInterval).
export function createKeyRepeater(send, what, index, timers = globalThis) {
  let delay = null;
  let every = null;
  let held = false;

  function press() {
    if (held) return;
    held = true;
    send(keyEvent(what, index, true, false));
    delay = timers.setTimeout(() => {
      every = timers.setInterval(() => send(keyEvent(what, index, true, true)), repeatEveryMs);
    }, repeatDelayMs);
  }

  function release() {
    if (!held) return;
    held = false;
    timers.clearTimeout(delay);
    timers.clearInterval(every);
    delay = every = null;
    send(keyEvent(what, index, false, false));
  }

  return { press, release, isHeld: () => held };
}

// Fills `container` with the buttons. `send(k)` is the page's key path.
export function createKeypad(container, send) {
  const repeaters = [];
  const rows = [container, document.createElement('div')];
  rows[1].className = 'key-row-2';
  keypadKeys.forEach(([label, what, name], index) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.setAttribute('aria-label', name);
    button.dataset.key = what.key ?? what.char;
    // The screen keeps the keyboard: a button never takes the focus from it.
    button.tabIndex = -1;
    const repeater = createKeyRepeater(send, what, index);
    repeaters.push(repeater);
    const release = () => {
      button.classList.remove('held');
      repeater.release();
    };
    button.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      try {
        button.setPointerCapture(event.pointerId);
      } catch {
        // A pointer the browser no longer tracks: the release still comes to the button.
      }
      button.classList.add('held');
      repeater.press();
    });
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('lostpointercapture', release);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
    (index < 4 ? rows[0] : rows[1]).append(button);
  });
  container.append(rows[1]);

  // Lets go of every held button (the page lost the focus, the keys were switched off).
  function releaseAll() {
    for (const repeater of repeaters) repeater.release();
    container.querySelectorAll('.held').forEach((b) => b.classList.remove('held'));
  }
  return { releaseAll };
}
