// Where the screen, the on-screen keys and the side panel go, and the scale of the screen.
// The screen comes first: the panel stays beside it only when that costs the screen
// nothing, else it folds away behind a button; the keys go below the screen or beside it,
// wherever the screen is larger.

// CSS pixels per frame pixel for a frame shown in an area. Whole device pixels per frame
// pixel keep every pixel crisp; where not even one whole factor fits, or only 1 on a
// dense screen (a phone: its device pixels are too small to read at 1), or when the user
// asked to fill the screen, the largest exact fit (nearest-neighbour scaling).
export function screenScale(frameWidth, frameHeight, areaWidth, areaHeight, pixelRatio, fill) {
  const exact = Math.min((areaWidth * pixelRatio) / frameWidth, (areaHeight * pixelRatio) / frameHeight);
  if (!(exact > 0)) return 0; // no room at all
  const whole = Math.floor(exact);
  const tooSmall = whole < 1 || (whole < 2 && pixelRatio >= 2);
  return (fill || tooSmall ? exact : whole) / pixelRatio;
}

// The arrangement of a window `width` x `height` (CSS pixels):
//   { panel: 'beside' | 'collapsed', keypad: 'off' | 'below' | 'beside', scale }
// sideWidth: the panel's width; keypad: null when the keys are off, else the room they
// take below the screen (height) and beside it (width); forcedScale: a scale asked for.
export function chooseLayout({
  width,
  height,
  frameWidth,
  frameHeight,
  pixelRatio = 1,
  fill = false,
  sideWidth,
  keypad = null,
  forcedScale = null,
}) {
  const options = [];
  for (const panel of ['beside', 'collapsed']) {
    for (const keys of keypad ? ['below', 'beside'] : ['off']) {
      const areaWidth = width - (panel === 'beside' ? sideWidth : 0) - (keys === 'beside' ? keypad.beside : 0);
      const areaHeight = height - (keys === 'below' ? keypad.below : 0);
      let scale;
      if (forcedScale !== null) {
        // A forced scale is kept; the arrangement that shows it whole wins.
        const fits = forcedScale * frameWidth <= areaWidth && forcedScale * frameHeight <= areaHeight;
        scale = fits ? forcedScale : 0;
      } else {
        scale = screenScale(frameWidth, frameHeight, areaWidth, areaHeight, pixelRatio, fill);
      }
      options.push({ panel, keypad: keys, scale });
    }
  }
  // The largest screen; on a tie the panel beside it, then the keys below it (the order
  // of the options above).
  let best = options[0];
  for (const option of options) if (option.scale > best.scale + 1e-9) best = option;
  if (forcedScale !== null) return { ...best, scale: forcedScale };
  // A window too small for any arrangement still shows the screen, however small.
  return best.scale > 0 ? best : { ...best, scale: 0.1 };
}
