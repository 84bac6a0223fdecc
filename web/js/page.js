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
//   setUnsavedWork(on)                      an exercise is under way: ask before leaving
//   setTextWanted(on)                       the program waits for typed text
//   showProgramEnded()                      the program has ended: offer a new start
//   showFailure(text, { canRetry })         the program stopped or cannot start
import { createScreen, parseScale } from './screen.js';
import { buttonSets, createMessageBox } from './message-box.js';
import { createPrintedPages } from './printed-pages.js';
import { createKeypad } from './keypad.js';
import { createTextEntry } from './text-entry.js';

export { buttonSets };

// The user's choices, kept in this browser; a browser that keeps nothing forgets them.
function storedChoice(name, otherwise) {
  try {
    const value = localStorage.getItem(`micrometro.${name}`);
    return value === null ? otherwise : value === 'true';
  } catch {
    return otherwise;
  }
}

function keepChoice(name, on) {
  try {
    localStorage.setItem(`micrometro.${name}`, String(on));
  } catch {
    // Nothing kept: the choice holds for this visit.
  }
}

// A device whose main pointer is a finger gets the on-screen keys from the start.
function touchDevice() {
  return window.matchMedia?.('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
}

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
    more: byId('more-pages'),
    printView: byId('print-view'),
    printAllButton: byId('print-all'),
    removeAllButton: byId('remove-all'),
    confirm: (text) => box.showMessageBox('Micrometro', text, buttonSets.yesNo),
    afterAction: screen.focus,
  });

  // The on-screen keys and the phone keyboard's text field, on the screen's key path.
  const keypad = createKeypad(byId('keypad'), screen.sendKey);
  screen.addReleaser(keypad.releaseAll);
  const textField = byId('text-entry');
  screen.setTextField(textField);
  const textEntry = createTextEntry(textField, {
    send: screen.sendKey,
    physical: screen.physicalKey,
    onKeyEvent: screen.onKeyEvent,
  });
  // A touch leaves no mouse press after it here (that would put the focus back on the
  // canvas), and its end offers the text field while the program waits for text.
  byId('screen').addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'mouse' && textEntry.isWanted()) event.preventDefault();
  });
  byId('screen').addEventListener('pointerup', (event) => {
    if (event.pointerType === 'mouse' || !textEntry.offer()) screen.focus();
  });

  // The choices of the panel: fill the screen, on-screen keys; the panel folded away.
  function toggle(button, name, on, apply) {
    const set = (value) => {
      button.setAttribute('aria-pressed', String(value));
      apply(value);
    };
    set(on);
    button.addEventListener('click', () => {
      const value = button.getAttribute('aria-pressed') !== 'true';
      keepChoice(name, value);
      set(value);
    });
  }
  toggle(byId('fill-screen'), 'fill', storedChoice('fill', false), screen.setFill);
  toggle(byId('keypad-toggle'), 'keypad', storedChoice('keypad', touchDevice()), (on) => {
    if (!on) keypad.releaseAll();
    screen.setKeypad(on);
  });
  const panelToggle = byId('panel-toggle');
  const openPanel = (open) => {
    doc.body.dataset.panelOpen = String(open);
    panelToggle.setAttribute('aria-expanded', String(open));
  };
  openPanel(false);
  panelToggle.addEventListener('click', () => openPanel(doc.body.dataset.panelOpen !== 'true'));
  byId('panel-close').addEventListener('click', () => openPanel(false));
  screen.onLayout((layout) => {
    if (layout.panel === 'beside') openPanel(false);
  });

  // After any button of the page the keyboard goes back to the screen (unless the button
  // opened a question, which takes the keyboard until it is answered).
  doc.addEventListener('click', (event) => {
    const button = event.target.closest?.('button');
    if (!button || button.closest('dialog') || button.closest('#status')) return;
    if (doc.querySelector('dialog[open]')) return;
    screen.focus();
  });

  // Leaving during an exercise loses it: the browser asks first.
  const askBeforeLeaving = (event) => {
    event.preventDefault();
    event.returnValue = '';
  };
  function setUnsavedWork(on) {
    window.removeEventListener('beforeunload', askBeforeLeaving);
    if (on) window.addEventListener('beforeunload', askBeforeLeaving);
    doc.body.dataset.unsavedWork = String(on);
  }

  function setTextWanted(on) {
    doc.body.dataset.textWanted = String(on);
    textEntry.setWanted(on, { onDone: screen.focus });
  }

  function setStatus(state, text = '') {
    const status = byId('status');
    doc.body.dataset.state = state;
    status.querySelector('.status-text').textContent = text;
    status.hidden = text === '';
  }

  function showProgramEnded() {
    setUnsavedWork(false);
    setStatus('ended', 'Il programma è terminato.');
    byId('restart').hidden = false;
    byId('restart').focus();
  }

  // canRetry: whether loading the page again can help (never for a page that cannot
  // start where it is served).
  function showFailure(text, { canRetry = true } = {}) {
    setUnsavedWork(false);
    setStatus('failed', text);
    byId('restart').hidden = !canRetry;
  }

  byId('restart').addEventListener('click', () => location.reload());

  return {
    showFrame: screen.showFrame,
    onKey: screen.onKey,
    onFocus: screen.onFocus,
    onPointer: screen.onPointer,
    showMessageBox: box.showMessageBox,
    addPrintedPage: pages.addPrintedPage,
    printedPages: pages,
    setUnsavedWork,
    setTextWanted,
    showProgramEnded,
    showFailure,
    setStatus,
  };
}
