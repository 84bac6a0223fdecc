// The glue between the program's module and the page. The program's threads post these
// calls to the browser's main thread (never waiting for them); the answers go back
// through the module's exported functions:
//   _web_key_event(down, keyId, codePoint, flags)   a key (see keys.js)
//   _web_message_box_answer(answer)                  1 OK, 2 yes, 3 no
//   _web_frame_shown()                               the frame's buffer may be reused
//   _free(pointer)                                   a printed page's buffer, once copied
import { encodeKeyEvent } from './keys.js';
import { buttonSets } from './page.js';

export const answerCodes = Object.freeze({ ok: 1, yes: 2, no: 3 });

export function createProgramBridge(page) {
  // The module object handed to the factory becomes the module itself, so the bridge
  // can hold it before the program has started.
  const module = {};

  const bridge = {
    frame(pointer, width, height) {
      page.showFrame(module.HEAPU8.subarray(pointer, pointer + width * height * 4), width, height);
      module._web_frame_shown();
    },
    // buttons: 0 OK, 1 Yes/No. The strings are UTF-8 and stay valid until the answer.
    messageBox(captionPointer, textPointer, buttons) {
      const caption = module.UTF8ToString(captionPointer);
      const text = module.UTF8ToString(textPointer);
      page
        .showMessageBox(caption, text, buttons === 1 ? buttonSets.yesNo : buttonSets.ok)
        .then((answer) => module._web_message_box_answer(answerCodes[answer]));
    },
    // The page's buffer was allocated for the page alone: it is copied and freed here.
    printedPage(pointer, width, height, titlePointer) {
      const pixels = module.HEAPU8.slice(pointer, pointer + width * height * 4);
      const title = titlePointer ? module.UTF8ToString(titlePointer) : '';
      module._free(pointer);
      if (titlePointer) module._free(titlePointer);
      page.addPrintedPage(pixels, width, height, title);
    },
    ended() {
      page.showProgramEnded();
    },
  };

  page.onKey((k) => {
    if (!module._web_key_event) return;
    const e = encodeKeyEvent(k);
    module._web_key_event(e.down, e.keyId, e.codePoint, e.flags);
  });

  module.bridge = bridge;
  return module;
}
