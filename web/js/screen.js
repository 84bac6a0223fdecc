// The program's screen: one canvas as large as the frame, shown at the largest whole
// scale that fits its stage (or a scale forced with ?scale=N), with crisp pixels; the
// keyboard focus lives on it, its pointer and wheel go to the program, and Alt+Enter or
// the button switch the full screen.
import { createKeyTracker, isBrowserKey, isFullScreenKey } from './keys.js';
import { attachPointer } from './pointer.js';

// ?scale=N forces N device pixels per frame pixel; anything else means "fit".
export function parseScale(search) {
  const value = new URLSearchParams(search).get('scale');
  if (value === null || !/^[1-9][0-9]?$/.test(value)) return null;
  return Number(value);
}

// Largest whole number of device pixels per frame pixel that fits the area, at least 1.
export function fitScale(frameWidth, frameHeight, areaWidth, areaHeight, pixelRatio) {
  const k = Math.floor(
    Math.min((areaWidth * pixelRatio) / frameWidth, (areaHeight * pixelRatio) / frameHeight),
  );
  return Math.max(1, k);
}

export function createScreen(canvas, { stage, fullScreenButton, scale = null }) {
  const context = canvas.getContext('2d', { alpha: false });
  context.imageSmoothingEnabled = false;
  let image = null;
  let frames = 0;
  const keyListeners = [];
  const focusListeners = [];
  const pointerListeners = [];
  const tracker = createKeyTracker((k) => keyListeners.forEach((listener) => listener(k)));

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const k =
      scale ?? fitScale(canvas.width, canvas.height, stage.clientWidth, stage.clientHeight, ratio);
    canvas.style.width = `${(canvas.width * k) / ratio}px`;
    canvas.style.height = `${(canvas.height * k) / ratio}px`;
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

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else stage.requestFullscreen?.().catch(() => {});
    canvas.focus();
  }

  function onKeyEvent(event) {
    if (isFullScreenKey(event)) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (isBrowserKey(event)) return;
    event.preventDefault();
    tracker.handle(event);
  }

  canvas.tabIndex = 0;
  canvas.addEventListener('keydown', onKeyEvent);
  canvas.addEventListener('keyup', onKeyEvent);
  // Releases would go elsewhere once the focus has left: let go of every held key now,
  // then tell the program that the keyboard has gone (and when it comes back).
  canvas.addEventListener('blur', () => {
    tracker.releaseAll();
    focusListeners.forEach((listener) => listener(false));
  });
  canvas.addEventListener('focus', () => focusListeners.forEach((listener) => listener(true)));
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) tracker.releaseAll();
  });
  canvas.addEventListener('mousedown', () => canvas.focus());
  attachPointer(canvas, (p) => pointerListeners.forEach((listener) => listener(p)));
  // Keys typed while nothing has the focus (after printing, or a click on empty space)
  // are the program's: the canvas takes the focus and the key.
  document.addEventListener('keydown', (event) => {
    if (event.target !== document.body) return;
    canvas.focus();
    onKeyEvent(event);
  });
  fullScreenButton.addEventListener('click', toggleFullScreen);
  new ResizeObserver(fit).observe(stage);
  document.addEventListener('fullscreenchange', fit);
  canvas.focus();

  return {
    showFrame,
    toggleFullScreen,
    onKey: (listener) => keyListeners.push(listener),
    onFocus: (listener) => focusListeners.push(listener),
    onPointer: (listener) => pointerListeners.push(listener),
    focus: () => canvas.focus(),
  };
}
