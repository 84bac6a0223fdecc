// The program's screen: one canvas as large as the frame, shown at the scale layout.js
// chooses (or one forced with ?scale=N), with crisp pixels; the keyboard focus lives on
// it, its pointer and wheel go to the program (pointer.js), and Alt+Enter or the button
// switch the full screen. Every key for the program takes one path, `sendKey`: the
// keyboard's (through the key tracker), the on-screen keys' and the phone keyboard's text
// field's.
import { createKeyTracker, isFullScreenKey, keyRole } from './keys.js';
import { chooseLayout } from './layout.js';
import { attachPointer } from './pointer.js';

// ?scale=N forces N device pixels per frame pixel; anything else means "fit".
export function parseScale(search) {
  const value = new URLSearchParams(search).get('scale');
  if (value === null || !/^[1-9][0-9]?$/.test(value)) return null;
  return Number(value);
}

function remPixels() {
  return parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
}

export function createScreen(canvas, { stage, fullScreenButton, scale = null }) {
  const context = canvas.getContext('2d', { alpha: false });
  context.imageSmoothingEnabled = false;
  let image = null;
  let frames = 0;
  const keyListeners = [];
  const focusListeners = [];
  const pointerListeners = [];
  const layoutListeners = [];
  const sendKey = (k) => keyListeners.forEach((listener) => listener(k));
  const tracker = createKeyTracker(sendKey);
  const settings = { fill: false, keypad: false };
  let keyboardHere = false;
  let textField = null;
  const releasers = [tracker.releaseAll];

  // Arranges the page for the window's size and shows the canvas at the chosen scale.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const rem = remPixels();
    const key = 3.2 * rem;
    const gap = 0.4 * rem;
    const full = document.fullscreenElement === stage;
    const layout = chooseLayout({
      width: full ? stage.clientWidth : document.documentElement.clientWidth,
      height: full ? stage.clientHeight : window.innerHeight,
      frameWidth: canvas.width,
      frameHeight: canvas.height,
      pixelRatio: ratio,
      fill: settings.fill,
      sideWidth: full ? 0 : 15 * rem,
      keypad: settings.keypad && !full ? { below: 2 * key + 3 * gap, beside: 3.2 * key + 3 * gap } : null,
      forcedScale: scale === null ? null : scale / ratio,
    });
    document.body.dataset.panel = full ? document.body.dataset.panel : layout.panel;
    document.body.dataset.keypad = settings.keypad ? layout.keypad : 'off';
    canvas.style.width = `${canvas.width * layout.scale}px`;
    canvas.style.height = `${canvas.height * layout.scale}px`;
    canvas.dataset.scale = String(layout.scale);
    layoutListeners.forEach((listener) => listener(layout));
  }

  // rgba may be a view on the program's shared memory, valid only during this call: its
  // pixels are copied once into the canvas's image, the one copy a 2D canvas needs
  // (ImageData cannot be made over shared memory).
  function showFrame(rgba, width, height) {
    if (!image || image.width !== width || image.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
      fit();
    }
    image.data.set(rgba.subarray(0, width * height * 4));
    context.putImageData(image, 0, 0);
    frames += 1;
    if (frames === 1) performance.mark('first-frame');
    canvas.dataset.frames = String(frames);
    // When the picture last changed (ms from the navigation start), for timing tests.
    canvas.dataset.lastFrameAt = performance.now().toFixed(1);
  }

  function focus() {
    if (textField && document.activeElement === textField) return;
    canvas.focus({ preventScroll: true });
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else stage.requestFullscreen?.().catch(() => {});
    focus();
  }

  // A key event of the keyboard: the drill's keys go to the program alone, modifier and
  // lock keys to both, every other key to the browser alone.
  function onKeyEvent(event) {
    if (isFullScreenKey(event)) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (event.type === 'keyup') {
      if (keyRole(event) === 'program') event.preventDefault();
      tracker.handle(event);
      return;
    }
    const role = keyRole(event);
    if (role === 'browser') return;
    if (role === 'program') event.preventDefault();
    tracker.handle(event);
  }

  // The program has the keyboard while the canvas or the phone's text field has the focus.
  function keyboardMoved() {
    const here = document.activeElement === canvas || (textField && document.activeElement === textField);
    if (here === keyboardHere) return;
    keyboardHere = here;
    if (!here) releasers.forEach((release) => release());
    focusListeners.forEach((listener) => listener(here));
  }

  canvas.tabIndex = 0;
  canvas.addEventListener('keydown', onKeyEvent);
  canvas.addEventListener('keyup', onKeyEvent);
  // Releases would go elsewhere once the focus has left: let go of every held key, then
  // tell the program that the keyboard has gone (and when it comes back).
  document.addEventListener('focusin', keyboardMoved);
  document.addEventListener('focusout', () => setTimeout(keyboardMoved));
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) releasers.forEach((release) => release());
  });
  canvas.addEventListener('mousedown', () => focus());
  attachPointer(canvas, (p) => pointerListeners.forEach((listener) => listener(p)));
  // Keys of the drill typed while nothing has the focus (a click on empty space) are the
  // program's: the canvas takes the focus and the key.
  document.addEventListener('keydown', (event) => {
    if (event.target !== document.body || keyRole(event) !== 'program') return;
    focus();
    onKeyEvent(event);
  });
  fullScreenButton.addEventListener('click', toggleFullScreen);
  new ResizeObserver(() => fit()).observe(document.documentElement);
  window.addEventListener('resize', () => fit());
  document.addEventListener('fullscreenchange', () => fit());
  canvas.focus({ preventScroll: true });

  return {
    showFrame,
    toggleFullScreen,
    onKey: (listener) => keyListeners.push(listener),
    onFocus: (listener) => focusListeners.push(listener),
    onPointer: (listener) => pointerListeners.push(listener),
    onLayout: (listener) => layoutListeners.push(listener),
    focus,
    sendKey,
    onKeyEvent,
    // A physical key number for keys sent by the page itself (the phone's text field).
    physicalKey: tracker.physicalNumber,
    // Also lets go of keys held elsewhere (the on-screen keys) when the keyboard leaves.
    addReleaser: (release) => releasers.push(release),
    setTextField: (field) => {
      textField = field;
    },
    setFill: (on) => {
      settings.fill = on;
      fit();
    },
    setKeypad: (on) => {
      settings.keypad = on;
      fit();
    },
    fit,
  };
}
