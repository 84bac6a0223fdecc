// The browser's storage for the teacher's records when it refuses them (no IndexedDB, a
// full disk, a blocked site): the page's own "Alert" box says so once per visit, in the
// desktop's words, and the drill goes on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { connectStoredFiles } from '../../web/js/stored-files.js';

// An IndexedDB stand-in whose database never opens.
function refusingFactory(reason) {
  return {
    open() {
      const opening = {};
      setTimeout(() => {
        opening.error = new Error(reason);
        opening.onerror?.();
      }, 0);
      return opening;
    },
  };
}

test('a storage that refuses everything is said once in the Alert box', async () => {
  const boxes = [];
  const bridge = {};
  const resultsButton = Object.assign(new EventTarget(), { hidden: true });
  const warn = console.warn;
  console.warn = () => {};
  try {
    const { stored, earlier } = connectStoredFiles(bridge, {
      printedPages: { useStorage() {}, addStoredPages() {}, keptFileStored() {} },
      resultsButton,
      showMessageBox: (caption, text, buttons) => boxes.push({ caption, text, buttons }),
      factory: refusingFactory('QuotaExceededError'),
    });
    // The program goes on: its calls are taken at once, whatever the storage does.
    assert.equal(bridge.appendRecords('/documenti/Micrometro/risultati.csv', 'H\r\n', '1\r\n'), true);
    assert.equal(bridge.writeFile('/documenti/Micrometro/stampe/p.png', new Uint8Array([1])), 0);
    await assert.rejects(stored.ready);
    await earlier.catch(() => {});
    await new Promise((resolve) => setTimeout(resolve, 20));
  } finally {
    console.warn = warn;
  }
  assert.equal(boxes.length, 1, 'one box for three failures');
  assert.equal(boxes[0].caption, 'Alert');
  assert.equal(boxes[0].buttons, 'ok');
  assert.match(boxes[0].text, /^I risultati e le pagine stampate non vengono salvati: /);
  assert.match(boxes[0].text, /QuotaExceededError/);
  assert.equal(resultsButton.hidden, true, 'nothing to download');
});
