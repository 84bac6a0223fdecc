// The site's own storage for what the program keeps for the teacher (the program's data
// folder, platform/web/web_files.cpp): the rows of the class results file and a PNG copy
// of every printed page, in the page's IndexedDB, so that they outlast the page. Each
// append is one transaction of its own, so two pages of the same site appending at once
// never mix or lose rows. The program's threads reach it through the bridge, which calls
//   appendRecords(path, header, text)  queues `text` (whole lines) for the file at `path`,
//                                      after `header` when the file has no rows yet
//   writeFile(path, bytes)             -> 0 stored, 1 the name is taken
// Both answer at once and store in the background.
const DATABASE = 'micrometro';
const RECORDS = 'records'; // { file, text }, in the order appended
const HEADERS = 'headers'; // file -> header
const FILES = 'files'; // { path, bytes: Blob }

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

function done(transaction) {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error);
    transaction.onerror = () => reject(transaction.error);
  });
}

function openDatabase(factory) {
  const opening = factory.open(DATABASE, 1);
  opening.onupgradeneeded = () => {
    const db = opening.result;
    db.createObjectStore(RECORDS, { autoIncrement: true }).createIndex('file', 'file');
    db.createObjectStore(HEADERS);
    db.createObjectStore(FILES, { keyPath: 'path' });
  };
  return request(opening);
}

// onRecords(): rows were stored; onFailure(text): something could not be stored.
export function openStoredFiles({ factory = indexedDB, onRecords = () => {}, onFailure = () => {} } = {}) {
  const names = new Set(); // every file name stored, so that a name is never taken twice
  const ready = openDatabase(factory).then(async (db) => {
    const keys = await request(db.transaction(FILES).objectStore(FILES).getAllKeys());
    for (const key of keys) names.add(key);
    return db;
  });
  ready.catch((error) => onFailure(`nessun archivio nel browser: ${error?.message ?? error}`));

  function appendRecords(file, header, text) {
    ready
      .then(async (db) => {
        const transaction = db.transaction([RECORDS, HEADERS], 'readwrite');
        const headers = transaction.objectStore(HEADERS);
        if ((await request(headers.get(file))) === undefined) headers.put(header, file);
        transaction.objectStore(RECORDS).add({ file, text });
        await done(transaction);
        onRecords();
      })
      .catch((error) => onFailure(`${file}: ${error?.message ?? error}`));
    return true;
  }

  function writeFile(path, bytes) {
    if (names.has(path)) return 1;
    names.add(path);
    const blob = new Blob([bytes], { type: path.endsWith('.png') ? 'image/png' : '' });
    ready
      .then((db) => {
        const transaction = db.transaction(FILES, 'readwrite');
        // add(), not put(): a page of the same site that took the name first keeps it.
        transaction.objectStore(FILES).add({ path, bytes: blob });
        return done(transaction);
      })
      .catch((error) => onFailure(`${path}: ${error?.message ?? error}`));
    return 0;
  }

  // The text of a file of records (header and rows), or null when it has no rows.
  async function recordsText(file) {
    const db = await ready;
    const transaction = db.transaction([RECORDS, HEADERS]);
    const header = await request(transaction.objectStore(HEADERS).get(file));
    const rows = await request(transaction.objectStore(RECORDS).index('file').getAll(file));
    if (rows.length === 0) return null;
    return (header ?? '') + rows.map((row) => row.text).join('');
  }

  // The stored files under `folder`, by name: [{ path, name, blob }].
  async function filesIn(folder) {
    const db = await ready;
    const all = await request(db.transaction(FILES).objectStore(FILES).getAll());
    return all
      .filter((file) => file.path.startsWith(`${folder}/`))
      .map((file) => ({ path: file.path, name: file.path.slice(folder.length + 1), blob: file.bytes }))
      .sort((a, b) => a.name.localeCompare(b.name));
  }

  return { appendRecords, writeFile, recordsText, filesIn, ready };
}

// Where the program's data folder lives in the storage: the backend's documents folder
// ("/documenti", platform/web/web_files.cpp) and the runtime's "Micrometro" in it.
export const DATA_FOLDER = '/documenti/Micrometro';
export const RESULTS_FILE = `${DATA_FOLDER}/risultati.csv`;
export const PAGES_FOLDER = `${DATA_FOLDER}/stampe`;

async function pngPixels(blob) {
  const bitmap = await createImageBitmap(blob);
  const canvas = document.createElement('canvas');
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const context = canvas.getContext('2d');
  context.drawImage(bitmap, 0, 0);
  const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height);
  return { rgba: data, width: bitmap.width, height: bitmap.height };
}

function saveFile(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

// What the teacher is told, once per visit, when the storage refuses what the program
// keeps: the desktop's words, with the browser's storage in place of the folder.
export function storageFailureText(reason) {
  return (
    'I risultati e le pagine stampate non vengono salvati: lo spazio del sito in questo ' +
    `browser non li accetta (${reason}).\nL'esercitazione continua.`
  );
}

// Gives the program's bridge the storage, lists the pages kept on earlier visits in the
// "Pagine stampate" list (`addPrintedPage(rgba, width, height, title)`), and offers the
// results file with `resultsButton` ("Scarica risultati (CSV)") once it has rows. A failure
// to store is said on the console each time and, the first time, in the page's own box
// (`showMessageBox(caption, text, buttons)`, as the program's "Alert").
export function connectStoredFiles(
  bridge,
  { addPrintedPage, resultsButton, showMessageBox = () => {}, factory = indexedDB },
) {
  const show = () => {
    resultsButton.hidden = false;
  };
  let failureShown = false;
  const stored = openStoredFiles({
    factory,
    onRecords: show,
    onFailure: (text) => {
      console.warn(`Archivio del browser: ${text}`);
      if (failureShown) return;
      failureShown = true;
      showMessageBox('Alert', storageFailureText(text), 'ok');
    },
  });
  bridge.appendRecords = stored.appendRecords;
  bridge.writeFile = stored.writeFile;
  resultsButton.addEventListener('click', async () => {
    const text = await stored.recordsText(RESULTS_FILE);
    if (text !== null) saveFile(new Blob([text], { type: 'text/csv;charset=utf-8' }), 'risultati.csv');
  });
  const earlier = (async () => {
    if ((await stored.recordsText(RESULTS_FILE)) !== null) show();
    for (const file of await stored.filesIn(PAGES_FOLDER)) {
      const { rgba, width, height } = await pngPixels(file.blob);
      await addPrintedPage(rgba, width, height, file.name.replace(/\.png$/, ''));
    }
  })();
  earlier.catch((error) => console.warn(`Archivio del browser: ${error?.message ?? error}`));
  return { stored, earlier };
}
