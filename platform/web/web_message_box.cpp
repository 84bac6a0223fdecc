// Message boxes as the page's HTML dialog. The asking thread posts the box to the page
// and waits on a word of its own, which the page sets through web_message_box_answer.
#include "platform/utf8.h"
#include "platform/web/web_backend.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <cstdio>
#include <string>

namespace {

// The page's answers (answerCodes in program-bridge.js).
constexpr int32_t PAGE_OK = 1;
constexpr int32_t PAGE_YES = 2;

platform_message_box_answer safe_answer(platform_message_box_buttons buttons) {
    return message_box_safe_answer(buttons);
}

} // namespace

platform_message_box_answer platform_message_box(const char* caption, const char* text,
                                                 platform_message_box_buttons buttons) {
    // The browser's main thread cannot wait for its own dialog, and after the end there is
    // no page to ask.
    if (emscripten_is_main_browser_thread() || web_program_ended.load()) {
        std::fprintf(stderr, "[%s|%s|%d]\n", caption != nullptr ? caption : "",
                     text != nullptr ? text : "", int(buttons));
        return safe_answer(buttons);
    }
    // Both texts live until the answer has come: the page reads them when it shows the box.
    const std::string caption_utf8 = latin1_to_utf8(caption);
    const std::string text_utf8 = latin1_to_utf8(text);
    int32_t answer = 0;
    MAIN_THREAD_ASYNC_EM_ASM({ Module.bridge.messageBox($0, $1, $2, $3); }, caption_utf8.c_str(),
                             text_utf8.c_str(), int32_t(buttons), &answer);
    while (__atomic_load_n(&answer, __ATOMIC_ACQUIRE) == 0)
        emscripten_futex_wait(&answer, 0, 250);
    if (answer == PAGE_OK) return platform_message_box_answer::ok;
    return answer == PAGE_YES ? platform_message_box_answer::yes : platform_message_box_answer::no;
}

extern "C" {

// The page's answer to the box whose word is `slot`: 1 OK, 2 Yes, 3 No.
EMSCRIPTEN_KEEPALIVE void web_message_box_answer(int32_t* slot, int32_t answer) {
    __atomic_store_n(slot, answer, __ATOMIC_RELEASE);
    emscripten_futex_wake(slot, 1);
}
}
