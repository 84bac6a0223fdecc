// Opening the page: a first visit to a server without isolation headers reloads exactly
// once (tried on several fresh profiles, as a school's computers would each be); opened
// as a file, the page explains itself from its own HTML; served where it cannot start,
// it offers nothing that cannot help.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from './lib/browser.mjs';
import { openSite } from './lib/page-helpers.mjs';
import { siteFolder } from './lib/site.mjs';
import { startStaticServer } from './lib/static-server.mjs';

describe('opening the page', { timeout: 300_000 }, () => {
  test('a first visit without isolation headers reloads exactly once', async () => {
    const server = await startStaticServer(siteFolder);
    try {
      for (let visit = 1; visit <= 3; ++visit) {
        const browser = await launchBrowser();
        try {
          const page = await browser.context.newPage();
          const loads = await openSite(page, server.url);
          // A late second reload would still come: give it the time it took before.
          await page.waitForTimeout(1500);
          const more = await page.evaluate(() => performance.getEntriesByType('navigation')[0].type);
          assert.equal(loads, 2, `fresh profile ${visit}: the first load and one reload`);
          assert.equal(more, 'reload', `fresh profile ${visit}: still the page of the one reload`);
          assert.equal(await page.evaluate(() => window.crossOriginIsolated), true);
        } finally {
          await browser.close();
        }
      }
    } finally {
      await server.close();
    }
  });

  test('opened as a file, the page says why it cannot start', async () => {
    const browser = await launchBrowser();
    try {
      const page = await browser.context.newPage();
      await page.goto(`file://${siteFolder}index.html`);
      await page.waitForTimeout(1000);
      const shown = await page.evaluate(() => {
        const message = document.querySelector('#status .file-message');
        return {
          status: !document.getElementById('status').hidden,
          message: message.checkVisibility() ? message.textContent.replace(/\s+/g, ' ') : '',
          restart: document.getElementById('restart').checkVisibility(),
        };
      });
      assert.equal(shown.status, true);
      assert.match(shown.message, /Aperta come file/);
      assert.match(shown.message, /https:\/\//);
      assert.equal(shown.restart, false, 'loading the file again cannot help');
    } finally {
      await browser.close();
    }
  });

  test('from a non-local http:// address: the reason, and no button that cannot help', async () => {
    const server = await startStaticServer(siteFolder);
    const browser = await launchBrowser({
      // The static server under another name: not this computer, not https://.
      args: [`--host-resolver-rules=MAP scuola.example 127.0.0.1`],
    });
    try {
      const page = await browser.context.newPage();
      await page.goto(server.url.replace('127.0.0.1', 'scuola.example'));
      await page.waitForSelector('body[data-state="failed"]', { timeout: 20_000 });
      assert.match(await page.locator('#status .status-text').textContent(), /https:\/\//);
      assert.equal(await page.locator('#restart').isVisible(), false);
    } finally {
      await browser.close();
      await server.close();
    }
  });
});
