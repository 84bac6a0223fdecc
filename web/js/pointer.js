// The pointer on the program's screen, for the program: the primary button's presses,
// moves and releases (a mouse's left button, a finger, a pen's tip) and the vertical
// wheel, at the canvas's own pixels. The program turns them into keys (a wheel notch or a
// drag on the drawn thimble); the page only reports them. Touch on the canvas neither
// scrolls nor zooms the page (touch-action: none in page.css).
import { keyFlags } from './keys.js';

// The program's pointer actions (platform_pointer_action).
export const pointerActions = Object.freeze({ press: 0, move: 1, release: 2, wheel: 3, cancel: 4 });

// One wheel notch in the program's units; a wheel that reports lines turns three lines a
// notch, and one that reports pages a notch a page. Pixels count as units: Chromium on
// Linux scrolls 120 pixels a notch.
export const wheelNotch = 120;
const unitsPerLine = wheelNotch / 3;
const unitsPerPage = wheelNotch;

// The vertical turn of a WheelEvent in the program's units, positive away from the user.
// Some browsers turn a vertical wheel held with Shift into a sideways scroll: its turn
// then comes as deltaX.
export function wheelUnits(event) {
  const sideways = event.deltaY === 0 && event.shiftKey;
  const delta = sideways ? event.deltaX : event.deltaY;
  const notches = sideways ? event.wheelDeltaX : event.wheelDeltaY;
  // A browser that scrolls fewer pixels than 120 a notch (Chromium on Windows: 100 at the
  // system's usual settings) still counts notches of 120 in wheelDelta: a whole number of
  // notches a little more than the pixels (up to half as much again) is taken as those
  // notches, so that every notch is a key. Otherwise the pixels count: Chromium gives a
  // touchpad's small turn, and a turn made by a script, a wheelDelta of one notch whatever
  // its size.
  const counted = Math.abs(notches ?? 0);
  if (
    event.deltaMode === 0 &&
    counted % wheelNotch === 0 &&
    counted > Math.abs(delta) &&
    counted <= 1.5 * Math.abs(delta)
  ) {
    return notches;
  }
  const scale = event.deltaMode === 1 ? unitsPerLine : event.deltaMode === 2 ? unitsPerPage : 1;
  return Math.round(-delta * scale) || 0; // never -0
}

// A point given in the page's CSS pixels, in the canvas's own pixels (what the program
// calls its window): the canvas may be shown at any size.
export function canvasPoint(clientX, clientY, rect, width, height) {
  return {
    x: rect.width > 0 ? ((clientX - rect.left) * width) / rect.width : 0,
    y: rect.height > 0 ? ((clientY - rect.top) * height) / rect.height : 0,
  };
}

export function pointerFlags(event) {
  return (
    (event.shiftKey ? keyFlags.shift : 0) |
    (event.ctrlKey ? keyFlags.ctrl : 0) |
    (event.altKey ? keyFlags.alt : 0)
  );
}

// Reports the canvas's pointer events to `send({ action, x, y, wheel, flags })`. One drag
// at a time: the first finger or the mouse's left button; the canvas keeps it until it is
// released (pointer capture), so that a drag may leave the canvas.
export function attachPointer(canvas, send) {
  let dragging = null; // the pointerId of the drag under way
  const report = (action, event, wheel = 0) => {
    const rect = canvas.getBoundingClientRect();
    const { x, y } = canvasPoint(event.clientX, event.clientY, rect, canvas.width, canvas.height);
    send({ action, x, y, wheel, flags: pointerFlags(event) });
  };
  canvas.addEventListener('pointerdown', (event) => {
    if (!event.isPrimary || event.button !== 0 || dragging !== null) return;
    dragging = event.pointerId;
    try {
      canvas.setPointerCapture(event.pointerId);
    } catch {
      // a pointer the browser no longer knows (an event made by a script): no capture
    }
    report(pointerActions.press, event);
  });
  canvas.addEventListener('pointermove', (event) => {
    if (event.pointerId === dragging) report(pointerActions.move, event);
  });
  canvas.addEventListener('pointerup', (event) => {
    if (event.pointerId !== dragging) return;
    dragging = null;
    report(pointerActions.release, event);
  });
  const cancel = (event) => {
    if (event.pointerId !== dragging) return;
    dragging = null;
    report(pointerActions.cancel, event);
  };
  canvas.addEventListener('pointercancel', cancel);
  canvas.addEventListener('lostpointercapture', cancel);
  canvas.addEventListener(
    'wheel',
    (event) => {
      // Ctrl with the wheel (or a touchpad's pinch) stays the browser's zoom.
      if (event.ctrlKey) return;
      event.preventDefault();
      const units = wheelUnits(event);
      if (units !== 0) report(pointerActions.wheel, event, units);
    },
    { passive: false },
  );
}
