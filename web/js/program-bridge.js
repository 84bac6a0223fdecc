// The glue between the program (micrometro.js, built from platform/web/) and the page.
// The program's threads post these calls to the browser's main thread and never wait for
// them here:
//   frameReady()                                   a new frame is in the frame exchange
//   messageBox(caption, text, buttons, slot)       show a box; answer into `slot`
//   printedPage(page, pixels, width, height, title) a printed page (RGBA) to copy out
//   ended(status)                                  the program has ended
//   unsavedWork(on)                                an exercise is (no longer) under way
//   textWanted(on)                                 the program waits (no longer) for text
// and, waiting for the answer (stored-files.js adds these to the bridge):
//   appendRecords(path, header, text)              rows for a file of the data folder
//   writeFile(path, bytes) -> 0 stored, 1 name taken  a new file of the data folder
// The page answers through the module's exported functions, which never block:
//   _web_key_event(down, keyId, codePoint, flags, physicalKey)   a key (see keys.js)
//   _web_focus_changed(focused)                    the screen gained or lost the keyboard
//   _web_pointer_event(action, x, y, wheel, flags) the screen's pointer (see pointer.js)
//   _web_message_box_answer(slot, answer)          1 OK, 2 yes, 3 no
//   _web_printed_page_delivered(page)              the page's memory may go
//   _web_frame_exchange_record()                   where the frame exchange lives
//   _web_page_leaving(), _web_leaving_answer()     the page is being left (below)
//   _web_run_page_calls()                          runs the program's calls waiting for
//                                                  this thread, while it waits for them
import { encodeKeyEvent } from './keys.js';
import { buttonSets } from './page.js';

export const answerCodes = Object.freeze({ ok: 1, yes: 2, no: 3 });

// The frame exchange in the program's memory (web_window.cpp): 32-bit words
//   0 middle buffer index, plus FRESH when the page has not taken it yet
//   1 notice pending: cleared by the page before it looks for a new frame
//   2 the buffer the page holds
//   4 + 4 * i: buffer i's width, height, pixel address, capacity
const FRESH = 4;

// Takes the newest frame, if any, and hands it to `show(rgba, width, height)`. The page
// swaps the buffer it holds for the fresh one; the program never writes a buffer the page
// holds.
export function takeNewestFrame(heap32, heapU8, record, show) {
  const word = record >> 2;
  Atomics.store(heap32, word + 1, 0);
  if ((Atomics.load(heap32, word) & FRESH) === 0) return false;
  const held = Atomics.load(heap32, word + 2);
  const taken = Atomics.exchange(heap32, word, held) & 3;
  Atomics.store(heap32, word + 2, taken);
  const buffer = word + 4 + 4 * taken;
  const width = heap32[buffer];
  const height = heap32[buffer + 1];
  const pixels = heap32[buffer + 2] >>> 0;
  show(heapU8.subarray(pixels, pixels + width * height * 4), width, height);
  return true;
}

export function createProgramBridge(page) {
  // The module object handed to the factory becomes the module itself, so the bridge can
  // hold it before the program has started. argv[0] names the program in its error boxes.
  const module = { thisProgram: 'micrometro' };
  let frameRecord = 0;
  let ended = false;

  const bridge = {
    frameReady() {
      if (ended) return;
      frameRecord ||= module._web_frame_exchange_record();
      takeNewestFrame(module.HEAP32, module.HEAPU8, frameRecord, page.showFrame);
    },
    // buttons: 0 OK, 1 Yes/No. The strings are UTF-8 and stay valid until the answer.
    messageBox(captionPointer, textPointer, buttons, slot) {
      const caption = module.UTF8ToString(captionPointer);
      const text = module.UTF8ToString(textPointer);
      page
        .showMessageBox(caption, text, buttons === 1 ? buttonSets.yesNo : buttonSets.ok)
        .then((answer) => {
          if (!ended) module._web_message_box_answer(slot, answerCodes[answer]);
        });
    },
    // The printed page's buffer is the program's: it is copied here and handed back.
    printedPage(pagePointer, pixelsPointer, width, height, titlePointer) {
      const pixels = module.HEAPU8.slice(pixelsPointer, pixelsPointer + width * height * 4);
      const title = module.UTF8ToString(titlePointer);
      if (!ended) module._web_printed_page_delivered(pagePointer);
      page.addPrintedPage(pixels, width, height, title);
    },
    ended() {
      ended = true;
      page.showProgramEnded();
    },
    unsavedWork(on) {
      if (!ended) page.setUnsavedWork(on);
    },
    textWanted(on) {
      if (!ended) page.setTextWanted(on);
    },
  };

  // The page is being hidden, reloaded or closed: a printer page still waiting for its ten
  // seconds goes now, and is kept with the others. When the page is going away nothing
  // runs after this handler, so it waits here (at most a few seconds) for the program to
  // hand the page and its kept copy over, running the calls the program's threads make to
  // this thread meanwhile.
  let sendingUntil = 0;
  function sendWaitingPage() {
    if (ended || !module._web_page_leaving || performance.now() < sendingUntil) return;
    const handedOver = () => bridge.filesHandedOver?.() ?? 0;
    const filesBefore = handedOver();
    bridge.setLeaving?.(true);
    module._web_page_leaving();
    const deadline = performance.now() + 3000;
    sendingUntil = deadline;
    while (performance.now() < deadline) {
      module._web_run_page_calls();
      const answer = module._web_leaving_answer();
      if (answer === 1) break; // nothing was waiting
      if (answer === 2 && handedOver() > filesBefore) break; // sent, and its copy kept
    }
    sendingUntil = 0;
  }
  window.addEventListener('pagehide', sendWaitingPage);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) sendWaitingPage();
    else bridge.setLeaving?.(false);
  });

  page.onKey((k) => {
    if (ended || !module._web_key_event) return;
    const e = encodeKeyEvent(k);
    module._web_key_event(e.down, e.keyId, e.codePoint, e.flags, e.physical);
  });
  page.onPointer((p) => {
    if (!ended && module._web_pointer_event) {
      module._web_pointer_event(p.action, p.x, p.y, p.wheel, p.flags);
    }
  });
  page.onFocus((focused) => {
    if (!ended && module._web_focus_changed) module._web_focus_changed(focused ? 1 : 0);
  });

  module.bridge = bridge;
  return module;
}
