// The program's hints reach the page without waiting: it asks before closing while an
// exercise is under way, and offers the device's keyboard while a name is typed.
#include "platform/web/web_backend.h"

#include <emscripten/emscripten.h>

void platform_set_unsaved_work(bool unsaved) {
    MAIN_THREAD_ASYNC_EM_ASM(
        {
            const bridge = Module.bridge;
            if (bridge && bridge.unsavedWork) bridge.unsavedWork($0 ? true : false);
        },
        unsaved ? 1 : 0);
}

void platform_set_text_wanted(bool wanted) {
    MAIN_THREAD_ASYNC_EM_ASM(
        {
            const bridge = Module.bridge;
            if (bridge && bridge.textWanted) bridge.textWanted($0 ? true : false);
        },
        wanted ? 1 : 0);
}
