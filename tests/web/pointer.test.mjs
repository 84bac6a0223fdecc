// The page's pointer reports: wheel turns in the program's units (120 a notch) from the
// wheel events browsers send, and points on a canvas shown at any size in its own pixels.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { canvasPoint, pointerFlags, wheelUnits } from '../../web/js/pointer.js';
import { keyFlags } from '../../web/js/keys.js';

test('wheel turns in 120ths of a notch, positive away from the user', () => {
  const cases = [
    // [what, event fields, units]
    ['a notch down in pixels', { deltaY: 120 }, -120],
    ['a notch up in pixels', { deltaY: -120 }, 120],
    ['a touchpad\'s part of a notch', { deltaY: 40 }, -40],
    ['ten notches at once', { deltaY: 1200 }, -1200],
    ['three lines down', { deltaY: 3, deltaMode: 1 }, -120],
    ['one line up', { deltaY: -1, deltaMode: 1 }, 40],
    ['a page down', { deltaY: 1, deltaMode: 2 }, -120],
    ['Shift turns the wheel into a sideways scroll', { deltaX: 120, shiftKey: true }, -120],
    ['sideways without Shift is not the wheel', { deltaX: 120 }, 0],
    ['fractions of a pixel', { deltaY: 33.4 }, -33],
    // Chromium on Windows: 100 pixels a notch, wheelDelta 120 a notch.
    ['a notch of 100 pixels counted as a notch', { deltaY: 100, wheelDeltaY: -120 }, -120],
    ['three such notches at once', { deltaY: -300, wheelDeltaY: 360 }, 360],
    ['Shift, sideways, likewise', { deltaX: 100, wheelDeltaX: -120, shiftKey: true }, -120],
    // Chromium gives a touchpad's small turn, and a script's turn, a wheelDelta of one
    // notch whatever their size: pixels count.
    ['a touchpad\'s 40 pixels', { deltaY: 40, wheelDeltaY: -120 }, -40],
    ['a script\'s ten notches', { deltaY: -1200, wheelDeltaY: 120 }, 1200],
    ['a notch of exactly 120 pixels', { deltaY: -120, wheelDeltaY: 120 }, 120],
    ['a wheelDelta that is no whole notch', { deltaY: 90, wheelDeltaY: -108 }, -90],
    ['lines are never taken from wheelDelta', { deltaY: 1, deltaMode: 1, wheelDeltaY: -120 }, -40],
  ];
  for (const [what, fields, units] of cases) {
    const event = { deltaX: 0, deltaY: 0, deltaMode: 0, wheelDeltaX: 0, wheelDeltaY: 0, shiftKey: false, ...fields };
    assert.equal(wheelUnits(event), units, what);
  }
});

test('points on the canvas in its own pixels, at any size and place', () => {
  const cases = [
    // [what, client point, canvas rectangle, canvas size, point]
    ['at its size', [100.5, 50.5], { left: 0, top: 0, width: 640, height: 350 }, [640, 350], [100.5, 50.5]],
    ['moved on the page', [110, 70], { left: 10, top: 20, width: 640, height: 350 }, [640, 350], [100, 50]],
    ['shown 3x', [330, 180], { left: 30, top: 30, width: 1920, height: 1050 }, [640, 350], [100, 50]],
    ['shown smaller (a phone)', [195, 100], { left: 0, top: 0, width: 390, height: 213.28125 }, [640, 350], [320, 164.1]],
    ['left of it', [0, 30], { left: 30, top: 30, width: 1920, height: 1050 }, [640, 350], [-10, 0]],
  ];
  for (const [what, [cx, cy], rect, [w, h], [x, y]] of cases) {
    const point = canvasPoint(cx, cy, rect, w, h);
    assert.ok(Math.abs(point.x - x) < 0.05 && Math.abs(point.y - y) < 0.05, `${what}: ${JSON.stringify(point)}`);
  }
});

test('modifier flags as for keys', () => {
  assert.equal(pointerFlags({ shiftKey: true }), keyFlags.shift);
  assert.equal(pointerFlags({ ctrlKey: true, altKey: true }), keyFlags.ctrl | keyFlags.alt);
  assert.equal(pointerFlags({}), 0);
});
