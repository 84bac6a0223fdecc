// The site's own storage for what the program keeps for the teacher (the program's data
// folder, platform/web/web_files.cpp): the rows of the class results file and a PNG copy
// of every printed page, in the page's IndexedDB, so that they outlast the page. Each
// append is one transaction of its own, so two pages of the same site appending at once
// never mix or lose rows, and each exercise's number follows the last one stored (the
// program counts from 1 at each visit). The program's threads reach it through the
// bridge, which calls
//   appendRecords(path, header, text)  queues `text` (whole lines) for the file at `path`,
//                                      after `header` when the file has no rows yet; a
//                                      header that adds columns at the end of the stored
//                                      one takes its place (rows stored by an earlier
//                                      version get the new fields empty when downloaded)
//   writeFile(path, bytes)             -> 0 stored, 1 the name is taken
// Both answer at once and store in the background. A file written while the page is
// being left is also kept in the page's synchronous storage until the next visit moves
// it into the database: a transaction begun as the page goes may never finish.
import { lastExercise, renumberRows } from './results-numbers.js';

const DATABASE = 'micrometro';
const RECORDS = 'records'; // { file, text }, in the order appended
const HEADERS = 'headers'; // file -> header; `${EXERCISES}${file}` -> last exercise number
const FILES = 'files'; // { path, bytes: Blob }
const EXERCISES = 'ultimo esercizio:';
const UNSTORED = 'micrometro.unstored:'; // localStorage: path -> the file's bytes in base64

// The header a file keeps when rows come with `header`: the first one, unless the new one
// only adds columns at its end (an earlier version's file read by a later version).
export function headerToKeep(stored, header) {
  if (stored === undefined) return header;
  const line = stored.replace(/\r?\n$/, '');
  return header.startsWith(`${line};`) ? header : stored;
}

// Fields of a CSV line (';' outside double quotes).
function fieldCount(line) {
  let count = 1;
  let quoted = false;
  for (const c of line) {
    if (c === '"') quoted = !quoted;
    else if (c === ';' && !quoted) count += 1;
  }
  return count;
}

// Rows with fewer fields than the header get the missing fields empty at their end.
export function padRows(header, text) {
  const wanted = fieldCount(header.replace(/\r?\n$/, ''));
  return text
    .split('\r\n')
    .map((line, i, lines) => {
      if (i === lines.length - 1 && line === '') return line;
      const missing = wanted - fieldCount(line);
      return missing > 0 ? line + ';'.repeat(missing) : line;
    })
    .join('\r\n');
}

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

function toBase64(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

function fromBase64(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

const blobOf = (path, bytes) => new Blob([bytes], { type: path.endsWith('.png') ? 'image/png' : '' });

// onRecords(): rows were stored; onFailure(text): something could not be stored;
// onFile(path): a file was handed over to be stored.
export function openStoredFiles({
  factory = indexedDB,
  onRecords = () => {},
  onFailure = () => {},
  onFile = () => {},
  keep = globalThis.localStorage,
} = {}) {
  const names = new Set(); // every file name stored, so that a name is never taken twice
  const visitNumbers = new Map(); // this visit's exercise numbers -> the stored ones
  let handedOver = 0; // files taken by writeFile
  let database = null; // once open
  let leaving = false;
  const ready = openDatabase(factory).then(async (db) => {
    const keys = await request(db.transaction(FILES).objectStore(FILES).getAllKeys());
    for (const key of keys) names.add(key);
    await moveUnstoredFiles(db);
    database = db;
    return db;
  });
  ready.catch((error) => onFailure(`nessun archivio nel browser: ${error?.message ?? error}`));

  // Files written as an earlier visit was left: into the database, unless already there.
  async function moveUnstoredFiles(db) {
    if (!keep) return;
    const waiting = [];
    for (let i = 0; i < keep.length; ++i) {
      const key = keep.key(i);
      if (key?.startsWith(UNSTORED)) waiting.push(key);
    }
    for (const key of waiting) {
      const path = key.slice(UNSTORED.length);
      if (!names.has(path)) {
        const transaction = db.transaction(FILES, 'readwrite');
        transaction.objectStore(FILES).put({ path, bytes: blobOf(path, fromBase64(keep.getItem(key))) });
        await done(transaction);
        names.add(path);
      }
      keep.removeItem(key);
    }
  }

  function appendRecords(file, header, text) {
    ready
      .then(async (db) => {
        const transaction = db.transaction([RECORDS, HEADERS], 'readwrite');
        const headers = transaction.objectStore(HEADERS);
        const records = transaction.objectStore(RECORDS);
        const stored = await request(headers.get(file));
        const kept = headerToKeep(stored, header);
        if (kept !== stored) headers.put(kept, file);
        let last = await request(headers.get(`${EXERCISES}${file}`));
        if (last === undefined) {
          // Rows stored before the numbers were kept: the highest among them.
          const rows = await request(records.index('file').getAll(file));
          last = lastExercise(rows.map((row) => row.text));
        }
        const renumbered = renumberRows(text, last, visitNumbers);
        headers.put(renumbered.last, `${EXERCISES}${file}`);
        records.add({ file, text: renumbered.text });
        await done(transaction);
        onRecords();
      })
      .catch((error) => onFailure(`${file}: ${error?.message ?? error}`));
    return true;
  }

  function store(db, path, bytes) {
    const transaction = db.transaction(FILES, 'readwrite');
    // add(), not put(): a page of the same site that took the name first keeps it.
    transaction.objectStore(FILES).add({ path, bytes: blobOf(path, bytes) });
    transaction.commit?.();
    return done(transaction).then(() => keep?.removeItem(`${UNSTORED}${path}`));
  }

  function writeFile(path, bytes) {
    if (names.has(path)) return 1;
    names.add(path);
    if (leaving && keep) {
      try {
        keep.setItem(`${UNSTORED}${path}`, toBase64(bytes));
      } catch (error) {
        onFailure(`${path}: ${error?.message ?? error}`);
      }
    }
    // Begun at once when the database is open: the page may be going.
    const stored = database ? store(database, path, bytes) : ready.then((db) => store(db, path, bytes));
    stored.catch((error) => onFailure(`${path}: ${error?.message ?? error}`));
    handedOver += 1;
    onFile(path);
    return 0;
  }

  async function removeFile(path) {
    const db = await ready;
    const transaction = db.transaction(FILES, 'readwrite');
    transaction.objectStore(FILES).delete(path);
    await done(transaction);
  }

  async function hasRecords(file) {
    const db = await ready;
    return (await request(db.transaction(RECORDS).objectStore(RECORDS).index('file').count(file))) > 0;
  }

  // The text of a file of records (header and rows), or null when it has no rows.
  async function recordsText(file) {
    const db = await ready;
    const transaction = db.transaction([RECORDS, HEADERS]);
    const header = await request(transaction.objectStore(HEADERS).get(file));
    const rows = await request(transaction.objectStore(RECORDS).index('file').getAll(file));
    if (rows.length === 0) return null;
    return (header ?? '') + padRows(header ?? '', rows.map((row) => row.text).join(''));
  }

  // The names of the stored files under `folder`, newest first (a kept page's name begins
  // with its date and time): [{ path, name }]. Only the names are read: the files
  // themselves come with fileBlobs, when they are wanted.
  async function filesIn(folder) {
    const db = await ready;
    const range = IDBKeyRange.bound(`${folder}/`, `${folder}/\uffff`);
    const paths = await request(db.transaction(FILES).objectStore(FILES).getAllKeys(range));
    return paths
      .sort((a, b) => (a < b ? 1 : a > b ? -1 : 0))
      .map((path) => ({ path, name: path.slice(folder.length + 1) }));
  }

  // The stored files at `paths`, in one transaction: Blobs (undefined for a file gone).
  async function fileBlobs(paths) {
    const db = await ready;
    const store = db.transaction(FILES).objectStore(FILES);
    const files = await Promise.all(paths.map((path) => request(store.get(path))));
    return files.map((file) => file?.bytes);
  }

  return {
    appendRecords,
    writeFile,
    removeFile,
    recordsText,
    hasRecords,
    filesIn,
    fileBlobs,
    ready,
    filesHandedOver: () => handedOver,
    // From now on files are also kept synchronously: the page is being left.
    setLeaving: (on) => {
      leaving = on;
    },
  };
}

// Where the program's data folder lives in the storage: the backend's documents folder
// ("/documenti", platform/web/web_files.cpp) and the runtime's "Micrometro" in it.
export const DATA_FOLDER = '/documenti/Micrometro';
export const RESULTS_FILE = `${DATA_FOLDER}/risultati.csv`;
export const PAGES_FOLDER = `${DATA_FOLDER}/stampe`;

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
// "Pagine stampate" list (`printedPages`, printed-pages.js), tells the list the path of
// each page kept on this visit, and offers the results file with `resultsButton`
// ("Scarica risultati (CSV)") once it has rows. A failure to store is said on the console
// each time and, the first time, in the page's own box (`showMessageBox(caption, text,
// buttons)`, as the program's "Alert").
export function connectStoredFiles(
  bridge,
  { printedPages, resultsButton, showMessageBox = () => {}, factory = indexedDB },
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
    onFile: (path) => {
      if (path.startsWith(`${PAGES_FOLDER}/`)) printedPages.keptFileStored(path);
    },
  });
  bridge.appendRecords = stored.appendRecords;
  bridge.writeFile = stored.writeFile;
  bridge.setLeaving = stored.setLeaving;
  bridge.filesHandedOver = stored.filesHandedOver;
  printedPages.useStorage(stored);
  resultsButton.addEventListener('click', async () => {
    const text = await stored.recordsText(RESULTS_FILE);
    if (text !== null) saveFile(new Blob([text], { type: 'text/csv;charset=utf-8' }), 'risultati.csv');
  });
  const earlier = (async () => {
    printedPages.addStoredPages(await stored.filesIn(PAGES_FOLDER));
    if (await stored.hasRecords(RESULTS_FILE)) show();
  })();
  earlier.catch((error) => console.warn(`Archivio del browser: ${error?.message ?? error}`));
  return { stored, earlier };
}
