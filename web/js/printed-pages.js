// The "Pagine stampate" list: every page the program prints, and every page kept on
// earlier visits, newest first, each with the student, the date and time, a preview, a
// button to print it, one to save it as a PDF file and one to remove it. The list shows
// the latest pages at once and the rest on demand, so that weeks of pages cost nothing
// when the page opens. The print view holds the same pages, one A4 sheet each; printing
// the web page prints only them. Each sheet also carries the page's text, read back from
// its glyphs, under the picture: a PDF printed from the page can be searched and copied.
import { pagePdf } from './pdf.js';
import { printedPageText } from './page-text.js';
import { keptStem, parseKeptName, studentOfTitle, whenText } from './page-names.js';

// Pages listed at once, and at each "Mostra altre pagine".
export const PAGES_SHOWN_AT_ONCE = 20;

function pngOf(rgba, width, height) {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  canvas.getContext('2d').putImageData(new ImageData(rgba, width, height), 0, 0);
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
}

async function pixelsOf(blob) {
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

function button(label, onClick) {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = label;
  b.addEventListener('click', onClick);
  return b;
}

// One page of the list.
//   student, when (Date), stem (file name without extension), path (the kept copy in the
//   site's storage, once known), png (its picture, a Blob; for a page of an earlier visit
//   read from the storage when wanted), url (the picture's address once there is one),
//   pixels() -> { rgba, width, height }, text() -> the page's text
function createEntry({ student, when, stem, path = null, png = null, pixels = null }) {
  let picture = pixels ? Promise.resolve(pixels) : null;
  let text = null;
  const entry = {
    student,
    when,
    stem,
    path,
    png,
    url: png ? URL.createObjectURL(png) : null,
    item: null,
    sheet: null,
    pixels() {
      picture ??= pixelsOf(entry.png);
      return picture;
    },
    text() {
      text ??= entry.pixels().then(({ rgba, width, height }) => {
        const read = printedPageText(rgba, width, height);
        // The report names its student as typed, accents included, where the file name
        // of a kept page has only plain letters.
        const named = /^ *NOME:(.+)$/m.exec(read)?.[1].trimEnd();
        if (named && named !== entry.student) {
          entry.student = named;
          const label = entry.item?.querySelector('.page-student');
          if (label) label.textContent = named;
        }
        return read;
      });
      return text;
    },
    // The picture is here: every image of the entry shows it.
    setPng(blob) {
      if (!blob || entry.png) return;
      entry.png = blob;
      entry.url = URL.createObjectURL(blob);
      entry.item?.querySelector('.preview')?.setAttribute('src', entry.url);
      entry.sheet?.querySelector('img')?.setAttribute('src', entry.url);
    },
  };
  return entry;
}

// confirm(text) -> Promise of 'yes' | 'no'; storage: { removeFile(path) } or null.
export function createPrintedPages({
  list,
  empty,
  more,
  printView,
  printAllButton,
  removeAllButton,
  confirm,
  afterAction,
}) {
  const entries = []; // newest first
  let shown = 0; // entries[0 .. shown) have their list item
  let storage = null;
  // Pages printed on this visit and the kept copies written for them, paired in order.
  const awaitingPath = [];
  const awaitingPage = [];

  function print(sheet = null) {
    if (sheet) {
      document.body.classList.add('print-one');
      sheet.classList.add('print-target');
    }
    window.print();
    // print() returns once the browser has taken the page; in case it does not,
    // afterprint tidies up too.
    tidy();
    afterAction();
  }

  function tidy() {
    document.body.classList.remove('print-one');
    printView.querySelectorAll('.print-target').forEach((s) => s.classList.remove('print-target'));
  }

  function refresh() {
    empty.hidden = entries.length > 0;
    printAllButton.disabled = entries.length === 0;
    removeAllButton.hidden = entries.length === 0;
    more.hidden = shown >= entries.length;
    more.textContent = `Mostra altre pagine (${entries.length - shown})`;
  }

  // The print view's sheet of an entry: its picture, and its text once read.
  function makeSheet(entry) {
    const sheet = document.createElement('div');
    sheet.className = 'sheet';
    const text = document.createElement('pre');
    text.className = 'sheet-text';
    const picture = document.createElement('img');
    picture.alt = entry.student;
    if (entry.url) picture.src = entry.url;
    sheet.append(text, picture);
    entry.sheet = sheet;
    textQueue.push(entry);
    readTexts();
    return sheet;
  }

  // Texts are read one page at a time in the background, newest first.
  const textQueue = [];
  let reading = false;
  async function readTexts() {
    if (reading) return;
    reading = true;
    while (textQueue.length > 0) {
      const entry = textQueue.shift();
      try {
        const text = await entry.text();
        if (entry.sheet) entry.sheet.querySelector('.sheet-text').textContent = text;
      } catch (error) {
        console.warn(`Pagina non letta: ${error?.message ?? error}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    reading = false;
  }

  function fileName(entry) {
    return `${entry.stem}.pdf`;
  }

  async function remove(entry) {
    const answer = await confirm(
      `Eliminare la pagina di ${entry.student || 'senza nome'} del ${whenText(entry.when)}?`,
    );
    if (answer !== 'yes') return;
    const at = entries.indexOf(entry);
    if (at < 0) return;
    entries.splice(at, 1);
    if (at < shown) shown -= 1;
    drop(entry);
    if (shown < Math.min(entries.length, PAGES_SHOWN_AT_ONCE)) showMore(1);
    refresh();
  }

  function drop(entry) {
    entry.item?.remove();
    entry.sheet?.remove();
    if (entry.path) storage?.removeFile(entry.path);
    else entry.removed = true; // its kept copy, when it comes, goes too
    const waiting = awaitingPage.indexOf(entry);
    if (waiting >= 0) awaitingPage.splice(waiting, 1);
  }

  async function removeAll() {
    const count = entries.length;
    const answer = await confirm(
      count === 1 ? 'Eliminare la pagina stampata?' : `Eliminare tutte le ${count} pagine stampate?`,
    );
    if (answer !== 'yes') return;
    for (const entry of entries.splice(0)) drop(entry);
    shown = 0;
    refresh();
  }

  function makeItem(entry) {
    const item = document.createElement('li');
    item.className = 'printed-page';
    const preview = document.createElement('img');
    preview.className = 'preview';
    preview.alt = `Pagina di ${entry.student}`;
    preview.loading = 'lazy';
    if (entry.url) preview.src = entry.url;
    const label = document.createElement('span');
    label.className = 'page-name';
    const who = document.createElement('span');
    who.className = 'page-student';
    who.textContent = entry.student || 'senza nome';
    const when = document.createElement('time');
    when.className = 'page-when';
    when.dateTime = entry.when.toISOString();
    when.textContent = whenText(entry.when);
    label.append(who, when);
    const actions = document.createElement('div');
    actions.className = 'page-actions';
    actions.append(
      button('Stampa', async () => {
        await loadPictures([entry]);
        print(entry.sheet ?? makeSheet(entry));
      }),
      button('Salva PDF', async () => {
        await loadPictures([entry]);
        const { rgba, width, height } = await entry.pixels();
        const text = await entry.text(); // also the student's name as the report has it
        const title = `Micrometro - ${entry.student}`;
        saveFile(await pagePdf(rgba, width, height, { title, text }), fileName(entry));
        afterAction();
      }),
      button('Elimina', () => remove(entry)),
    );
    item.append(preview, label, actions);
    entry.item = item;
    return item;
  }

  // Lists the next `count` entries not listed yet.
  function showMore(count = PAGES_SHOWN_AT_ONCE) {
    const end = Math.min(entries.length, shown + count);
    const items = [];
    for (let i = shown; i < end; ++i) items.push(entries[i].item ?? makeItem(entries[i]));
    list.append(...items);
    loadPictures(entries.slice(shown, end)).catch(() => {});
    shown = end;
    refresh();
  }

  // A new page goes on top of the list and of the print view.
  function addNewest(entry) {
    entries.unshift(entry);
    list.prepend(makeItem(entry));
    shown += 1;
    printView.prepend(makeSheet(entry));
    refresh();
  }

  // A page the program printed on this visit (rgba: its pixels, copied here).
  async function addPrintedPage(rgba, width, height, title = '') {
    const pixels = { rgba: new Uint8ClampedArray(rgba), width, height };
    const student = studentOfTitle(title);
    const when = new Date();
    const entry = createEntry({ student, when, stem: keptStem(when, student), pixels });
    // Paired with its kept copy at once, listed once its picture is made.
    const path = awaitingPath.shift();
    if (path) keptPath(entry, path);
    else awaitingPage.push(entry);
    entry.setPng(await pngOf(pixels.rgba, width, height));
    addNewest(entry);
  }

  function keptPath(entry, path) {
    if (entry.removed) {
      storage?.removeFile(path);
      return;
    }
    entry.path = path;
    const kept = parseKeptName(path.slice(path.lastIndexOf('/') + 1));
    if (kept) entry.stem = path.slice(path.lastIndexOf('/') + 1).replace(/\.png$/, '');
  }

  // The program kept a copy of a page of this visit in the site's storage.
  function keptFileStored(path) {
    const entry = awaitingPage.shift();
    if (entry) keptPath(entry, path);
    else awaitingPath.push(path);
  }

  // Reads the pictures of entries that have none yet from the storage, in one go.
  async function loadPictures(wanted) {
    const missing = wanted.filter((entry) => !entry.png && entry.path);
    if (missing.length === 0 || !storage) return;
    const blobs = await storage.fileBlobs(missing.map((entry) => entry.path));
    missing.forEach((entry, i) => entry.setPng(blobs[i]));
  }

  // The pages kept on earlier visits: [{ path, name }], newest first. Only the latest are
  // listed, and only their pictures read, at once; the print view gets them all, their
  // pictures read in the background a few at a time, then their texts.
  function addStoredPages(files) {
    const older = files.map((file) => {
      const kept = parseKeptName(file.name);
      return createEntry({
        student: kept?.student ?? file.name.replace(/\.png$/, ''),
        when: kept?.when ?? new Date(0),
        stem: file.name.replace(/\.png$/, ''),
        path: file.path,
      });
    });
    entries.push(...older);
    const sheets = document.createDocumentFragment();
    for (const entry of older) {
      const sheet = document.createElement('div');
      sheet.className = 'sheet';
      const text = document.createElement('pre');
      text.className = 'sheet-text';
      const picture = document.createElement('img');
      picture.alt = entry.student;
      sheet.append(text, picture);
      entry.sheet = sheet;
      sheets.append(sheet);
    }
    printView.append(sheets);
    showMore(Math.max(0, PAGES_SHOWN_AT_ONCE - shown));
    performance.mark('printed-pages-listed');
    const background = async () => {
      for (let at = 0; at < older.length; at += PAGES_SHOWN_AT_ONCE) {
        await loadPictures(older.slice(at, at + PAGES_SHOWN_AT_ONCE));
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      textQueue.push(...older.slice(PAGES_SHOWN_AT_ONCE));
      readTexts();
    };
    const listed = older.slice(0, PAGES_SHOWN_AT_ONCE);
    loadPictures(listed)
      .then(() => {
        textQueue.push(...listed);
        readTexts();
      })
      .then(() => new Promise((resolve) => setTimeout(resolve, 1000)))
      .then(background)
      .catch((error) => console.warn(`Pagine non lette: ${error?.message ?? error}`));
  }

  window.addEventListener('afterprint', tidy);
  printAllButton.addEventListener('click', () => print());
  removeAllButton.addEventListener('click', removeAll);
  more.addEventListener('click', () => showMore());
  refresh();

  return {
    addPrintedPage,
    addStoredPages,
    keptFileStored,
    useStorage: (s) => {
      storage = s;
    },
    pageCount: () => entries.length,
    listedCount: () => shown,
  };
}
