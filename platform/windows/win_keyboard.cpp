// The keyboard's lock toggles and held modifiers for any thread: read on the window's
// thread, published under a lock for the others.
#include "platform/windows/win_keys.h"

#include <mutex>

win_keyboard_record win_keyboard;

namespace {

std::mutex published_lock;
platform_keyboard_state published;

// Static initialisation runs on the main thread, which is the one that opens and runs the
// window: keys read before the window opens (start-up) are read there too.
const bool window_thread_known = [] {
    win_keyboard.window_thread = GetCurrentThreadId();
    return true;
}();

} // namespace

void reset_win_keyboard() {
    win_keyboard.altgr = win_altgr_record{};
    win_keyboard.window_thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(published_lock);
    published = platform_keyboard_state{};
}

platform_keyboard_state win_refresh_keyboard() {
    BYTE state[256] = {};
    platform_keyboard_state now;
    if (GetKeyboardState(state)) now = win_keyboard_state(state, win_keyboard.altgr);
    std::lock_guard<std::mutex> guard(published_lock);
    published = now;
    return now;
}

platform_keyboard_state platform_read_keyboard() {
    if (GetCurrentThreadId() == win_keyboard.window_thread) return win_refresh_keyboard();
    std::lock_guard<std::mutex> guard(published_lock);
    return published;
}
