// Starts Debian's Chromium through playwright-core: headless, a fresh profile, nothing
// downloaded and no background traffic.
import { createRequire } from 'node:module';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(new URL('../../../web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

export const chromiumPath = process.env.MICROMETRO_CHROMIUM ?? '/usr/bin/chromium';

const chromiumFlags = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// A persistent context on a new temporary profile: service workers and their
// registrations live in the profile, so every launch starts as a first visit.
// `options`: more of the context's options (hasTouch, isMobile, deviceScaleFactor); `args`:
// more command-line flags.
export async function launchBrowser({ viewport = { width: 1280, height: 900 }, args = [], ...options } = {}) {
  const profile = await mkdtemp(path.join(os.tmpdir(), 'micrometro-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: [...chromiumFlags, ...args],
    viewport,
    ...options,
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true, maxRetries: 5 });
    },
  };
}
