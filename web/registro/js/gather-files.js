// The files the teacher gives the page, from the file picker, a folder chosen at once or a
// drop of files and folders, as [{ path, file }] sorted by path; and which of them are
// results files and which printed pages the drill kept.
import { keptPageName } from './kept-pages.js';

const byPath = (a, b) => a.path.localeCompare(b.path, 'it', { numeric: true });

// From an <input type="file">'s list (a folder's files carry their path in the folder).
export function filesOfInput(fileList) {
  return [...fileList].map((file) => ({ path: file.webkitRelativePath || file.name, file })).sort(byPath);
}

function readAllEntries(reader) {
  // A folder's reader gives its entries a batch at a time, until an empty batch.
  return new Promise((resolve, reject) => {
    const all = [];
    const next = () =>
      reader.readEntries((batch) => {
        if (batch.length === 0) resolve(all);
        else {
          all.push(...batch);
          next();
        }
      }, reject);
    next();
  });
}

async function filesOfEntry(entry, found) {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    found.push({ path: entry.fullPath.replace(/^\//, ''), file, inFolder: entry.fullPath.split('/').length > 2 });
  } else if (entry.isDirectory) {
    for (const child of await readAllEntries(entry.createReader())) await filesOfEntry(child, found);
  }
}

// From a drop: folders are walked through; where the browser gives no entries (a drop
// made by a script), the plain file list.
export async function filesOfDrop(dataTransfer) {
  const entries = [...(dataTransfer.items ?? [])]
    .filter((item) => item.kind === 'file')
    .map((item) => item.webkitGetAsEntry?.())
    .filter(Boolean);
  if (entries.length === 0) return filesOfInput(dataTransfer.files);
  const found = [];
  for (const entry of entries) await filesOfEntry(entry, found);
  return found.sort(byPath);
}

const baseName = (path) => path.slice(path.lastIndexOf('/') + 1);

// Splits gathered files: { results: [{ path, file }], pages: [{ path, file, name }],
// ignored: n }. Files chosen one by one are all tried as results files, but for kept
// pages; in a folder only .csv and .txt files are, and other files are counted only.
export function sortGathered(files, { fromFolder = false } = {}) {
  const results = [];
  const pages = [];
  let ignored = 0;
  for (const entry of files) {
    const name = baseName(entry.path);
    const page = keptPageName(name);
    if (page) pages.push({ ...entry, name: page });
    else if (/\.(csv|txt)$/i.test(name) || !(fromFolder || entry.inFolder)) results.push(entry);
    else ignored += 1;
  }
  return { results, pages, ignored };
}
