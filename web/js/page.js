// What the program sees of the page: the one module its glue calls. Everything here
// runs on the browser's main thread and never waits.
//   showFrame(rgba, width, height)          draw a frame (RGBA bytes, any view)
//   onKey(callback)                         callback(neutral key event) for every key
//   onFocus(callback)                       callback(true/false) when the screen gains or
//                                           loses the keyboard
//   onPointer(callback)                     callback({ action, x, y, wheel, flags }) for
//                                           the screen's pointer and wheel (pointer.js)
//   showMessageBox(caption, text, buttons)  -> Promise of 'ok' | 'yes' | 'no'
//   addPrintedPage(rgba, width, height, title)
//   showProgramEnded()                      the program has ended: offer a new start
//   showFailure(text)                       the program stopped on a fault
import { createScreen, parseScale } from './screen.js';
import { buttonSets, createMessageBox } from './message-box.js';
import { createPrintedPages } from './printed-pages.js';

export { buttonSets };

export function createPage(doc = document, { search = location.search } = {}) {
  const byId = (id) => doc.getElementById(id);
  const screen = createScreen(byId('screen'), {
    stage: byId('stage'),
    fullScreenButton: byId('full-screen'),
    scale: parseScale(search),
  });
  const box = createMessageBox(byId('message-box'), { onClosed: screen.focus });
  const pages = createPrintedPages({
    list: byId('printed-pages'),
    empty: byId('no-printed-pages'),
    printView: byId('print-view'),
    printAllButton: byId('print-all'),
    afterAction: screen.focus,
  });

  function setStatus(state, text = '') {
    const status = byId('status');
    doc.body.dataset.state = state;
    status.querySelector('.status-text').textContent = text;
    status.hidden = text === '';
  }

  function showProgramEnded() {
    setStatus('ended', 'Il programma è terminato.');
    byId('restart').focus();
  }

  function showFailure(text) {
    setStatus('failed', text);
    byId('restart').hidden = false;
  }

  byId('restart').addEventListener('click', () => location.reload());

  return {
    showFrame: screen.showFrame,
    onKey: screen.onKey,
    onFocus: screen.onFocus,
    onPointer: screen.onPointer,
    showMessageBox: box.showMessageBox,
    addPrintedPage: pages.addPrintedPage,
    showProgramEnded,
    showFailure,
    setStatus,
  };
}
