// The system's message box, shown from whichever thread asks. It has no owner window: an
// owner on another thread would tie the two threads' input together.
#include "platform/platform.h"

#include <windows.h>

#include <cstdio>

platform_message_box_answer platform_message_box(const char* caption, const char* text,
                                                 platform_message_box_buttons buttons) {
    const bool yes_no = buttons == platform_message_box_buttons::yes_no;
    // Topmost, so that a full-screen window does not hide it; to the foreground, so that
    // its keys (Y and N, Enter, Space) reach it at once.
    const UINT style = (yes_no ? MB_YESNO : MB_OK) | MB_SETFOREGROUND | MB_TOPMOST | MB_TASKMODAL;
    const int answer =
        MessageBoxA(nullptr, text != nullptr ? text : "", caption != nullptr ? caption : "", style);
    if (answer == 0) { // no desktop to show it on
        std::fprintf(stderr, "%s\n%s\n", caption != nullptr ? caption : "",
                     text != nullptr ? text : "");
        std::fflush(stderr);
    }
    if (!yes_no) return platform_message_box_answer::ok;
    // Anything but Yes is the safe answer: Escape closes a Yes/No box with "cancel" on
    // some systems although it has no such button.
    return answer == IDYES ? platform_message_box_answer::yes : platform_message_box_answer::no;
}
