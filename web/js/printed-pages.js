// The "Pagine stampate" list: every page the program prints gets a small preview, a
// button to print it and one to save it as a PDF file. The print view holds the same
// pages, one A4 sheet each; printing the web page prints only them. Each sheet also
// carries the page's text, read back from its glyphs, under the picture: a PDF printed
// from the page can then be searched and copied.
import { pagePdf } from './pdf.js';
import { printedPageText } from './page-text.js';

function pageImageUrl(rgba, width, height) {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  canvas.getContext('2d').putImageData(new ImageData(rgba, width, height), 0, 0);
  return new Promise((resolve) =>
    canvas.toBlob((blob) => resolve(URL.createObjectURL(blob)), 'image/png'),
  );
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

export function createPrintedPages({ list, empty, printView, printAllButton, afterAction }) {
  let count = 0;

  // Prints the given print-view sheet alone, or every sheet when none is given.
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

  // rgba: the page's pixels (copied here, the caller may reuse its buffer).
  async function addPrintedPage(rgba, width, height, title = '') {
    count += 1;
    const number = count;
    const pixels = new Uint8ClampedArray(rgba);
    const name = `Pagina ${number}`;
    const url = await pageImageUrl(pixels, width, height);

    const sheet = document.createElement('div');
    sheet.className = 'sheet';
    const text = document.createElement('pre');
    text.className = 'sheet-text';
    text.textContent = printedPageText(pixels, width, height);
    const picture = document.createElement('img');
    picture.src = url;
    picture.alt = name;
    sheet.append(text, picture);
    printView.append(sheet);

    const item = document.createElement('li');
    item.className = 'printed-page';
    const preview = document.createElement('img');
    preview.className = 'preview';
    preview.src = url;
    preview.alt = name;
    const label = document.createElement('span');
    label.className = 'page-name';
    label.textContent = name;
    const actions = document.createElement('div');
    actions.className = 'page-actions';
    actions.append(
      button('Stampa', () => print(sheet)),
      button('Salva PDF', async () => {
        saveFile(await pagePdf(pixels, width, height, { title: title || name }), `pagina-${number}.pdf`);
        afterAction();
      }),
    );
    item.append(preview, label, actions);
    list.append(item);
    empty.hidden = true;
    printAllButton.disabled = false;
  }

  window.addEventListener('afterprint', tidy);
  printAllButton.addEventListener('click', () => print());
  printAllButton.disabled = true;

  return { addPrintedPage, pageCount: () => count };
}
