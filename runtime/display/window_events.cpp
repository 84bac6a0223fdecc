// Xlib hooks on the window library's connection. The library would destroy its window on
// a WM_DELETE_WINDOW message and reports nothing for Pause and Ctrl+Break, so both are
// caught where Xlib turns wire events into XEvents, before the library sees them. The
// hooks run with the connection locked: they make no Xlib calls and only queue work that
// the event loop below carries out.
#include "runtime/display/window.h"

#include "runtime/core/startup.h"
#include "runtime/display/frame_builder.h"
#include "runtime/display/keyboard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/keysym.h>

// XESetWireToEvent and the wire event type; last, as it defines min and max macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

using wire_converter = Bool (*)(Display*, XEvent*, xEvent*);

wire_converter previous_client_message = nullptr;
wire_converter previous_key_press = nullptr;
wire_converter previous_key_release = nullptr;
wire_converter previous_expose = nullptr;
Atom wm_protocols = None;
Atom wm_delete_window = None;
KeyCode pause_keycode = 0;
KeyCode break_keycode = 0;
KeyCode scroll_lock_keycode = 0;

std::atomic<int> counted_closes{0};

// Key events with Ctrl held whose character is ambiguous, in arrival order: which control
// character the callback will see and whether a named key (Enter, Tab, Backspace) gave it.
struct ctrl_character_event {
    uint8_t character = 0;
    bool down = false;
    bool named = false;
};
struct ctrl_character_key {
    KeySym symbol;
    uint8_t character;
    bool named;
};
constexpr ctrl_character_key ctrl_character_keys[] = {
    {XK_Return, 13, true}, {XK_KP_Enter, 13, true}, {XK_Tab, 9, true}, {XK_BackSpace, 8, true},
    {XK_m, 13, false},     {XK_i, 9, false},        {XK_h, 8, false},  {XK_j, 10, false}};
constexpr int CTRL_KEY_COUNT = int(sizeof ctrl_character_keys / sizeof ctrl_character_keys[0]);
KeyCode ctrl_character_keycodes[CTRL_KEY_COUNT] = {};
constexpr int CTRL_EVENT_RING = 64;
ctrl_character_event ctrl_events[CTRL_EVENT_RING];
std::atomic<unsigned> ctrl_head{0};
std::atomic<unsigned> ctrl_tail{0};

void note_ctrl_character(const XEvent* event) {
    if ((event->xkey.state & ControlMask) == 0) return;
    for (int i = 0; i < CTRL_KEY_COUNT; ++i) {
        if (ctrl_character_keycodes[i] == 0 || ctrl_character_keycodes[i] != event->xkey.keycode)
            continue;
        const unsigned tail = ctrl_tail.load(std::memory_order_relaxed);
        if (tail - ctrl_head.load(std::memory_order_acquire) >= CTRL_EVENT_RING) return;
        ctrl_events[tail % CTRL_EVENT_RING] = {ctrl_character_keys[i].character,
                                               event->type == KeyPress,
                                               ctrl_character_keys[i].named};
        ctrl_tail.store(tail + 1, std::memory_order_release);
        return;
    }
}

// Key events taken by the hooks, in arrival order (written and read on the main thread;
// atomics keep it sound should Xlib read the connection elsewhere).
struct hooked_key {
    KeyCode keycode = 0;
    bool down = false;
    bool ctrl = false;
};
constexpr int HOOKED_KEY_RING = 64;
hooked_key hooked_keys[HOOKED_KEY_RING];
std::atomic<unsigned> hooked_head{0};
std::atomic<unsigned> hooked_tail{0};

// The code each hooked key's press produced, so that its release matches it even when
// Ctrl was let go in between (Break down, then Pause up would leave Break held).
int32_t pressed_code[256] = {};

Bool client_message_hook(Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = previous_client_message(display, event, wire);
    if (keep && event->type == ClientMessage && event->xclient.message_type == wm_protocols &&
        Atom(event->xclient.data.l[0]) == wm_delete_window) {
        counted_closes.fetch_add(1);
        return False; // never reaches the window library, so the window stays
    }
    return keep;
}

void note_hooked_key(const XEvent* event) {
    const KeyCode keycode = KeyCode(event->xkey.keycode);
    if (keycode == 0 ||
        (keycode != pause_keycode && keycode != break_keycode && keycode != scroll_lock_keycode))
        return;
    const unsigned tail = hooked_tail.load(std::memory_order_relaxed);
    if (tail - hooked_head.load(std::memory_order_acquire) >= HOOKED_KEY_RING) return;
    hooked_keys[tail % HOOKED_KEY_RING] = {keycode, event->type == KeyPress,
                                           (event->xkey.state & ControlMask) != 0};
    hooked_tail.store(tail + 1, std::memory_order_release);
}

Bool key_press_hook(Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = previous_key_press(display, event, wire);
    if (keep && event->type == KeyPress) {
        note_hooked_key(event);
        note_ctrl_character(event);
    }
    return keep; // the window library still sees the key
}

Bool key_release_hook(Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = previous_key_release(display, event, wire);
    if (keep && event->type == KeyRelease) {
        note_hooked_key(event);
        note_ctrl_character(event);
    }
    return keep;
}

Bool expose_hook(Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = previous_expose(display, event, wire);
    if (keep && event->type == Expose) window_exposed = 1;
    return keep;
}

// Written by the display thread when a new frame is ready: the event loop then draws it
// at once instead of at the next window timer.
int frame_ready_signal = -1;

void signal_frame_ready() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(frame_ready_signal, &one, sizeof one);
}

// Sleeps until the window system sends something, a new frame is ready or the window timer
// is due, at most a frame period; a short sleep when the timer is overdue, so a late timer
// is no busy loop.
void wait_for_window_work(Display* display) {
    if (display == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    if (XPending(display) > 0) return; // also sends what the callbacks asked for
    const int until_timer = window_timer_due - ms_clock();
    pollfd sources[2] = {{ConnectionNumber(display), POLLIN, 0}, {frame_ready_signal, POLLIN, 0}};
    const int count = frame_ready_signal >= 0 ? 2 : 1;
    if (poll(sources, nfds_t(count), std::clamp(until_timer, 1, 16)) > 0 && count == 2 &&
        (sources[1].revents & POLLIN) != 0) {
        uint64_t frames = 0;
        [[maybe_unused]] const ssize_t got = read(frame_ready_signal, &frames, sizeof frames);
        glutPostRedisplay();
    }
}

void handle_hooked_keys() {
    unsigned head = hooked_head.load(std::memory_order_relaxed);
    while (head != hooked_tail.load(std::memory_order_acquire)) {
        const hooked_key key = hooked_keys[head % HOOKED_KEY_RING];
        hooked_head.store(++head, std::memory_order_release);
        if (key.down) {
            int32_t code = KEY_SCROLL_LOCK; // with Ctrl held it is Break (on_key_down)
            if (key.keycode != scroll_lock_keycode)
                code = key.ctrl || key.keycode == break_keycode ? KEY_BREAK : KEY_PAUSE;
            pressed_code[key.keycode] = code;
            on_key_down(code);
        } else if (pressed_code[key.keycode] != 0) {
            on_key_up(pressed_code[key.keycode]);
            pressed_code[key.keycode] = 0;
        }
    }
}

} // namespace

bool ctrl_character_from_named_key(unsigned char character, bool down) {
    if (character != 8 && character != 9 && character != 10 && character != 13) return false;
    // Events are met in the order the callbacks run; one that matches no callback (it
    // produced none) is passed over.
    unsigned head = ctrl_head.load(std::memory_order_relaxed);
    while (head != ctrl_tail.load(std::memory_order_acquire)) {
        const ctrl_character_event event = ctrl_events[head % CTRL_EVENT_RING];
        ctrl_head.store(++head, std::memory_order_release);
        if (event.character == character && event.down == down) return event.named;
    }
    return false;
}

void install_window_event_hooks() {
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr || previous_client_message != nullptr) return;
    wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    pause_keycode = XKeysymToKeycode(display, XK_Pause);
    break_keycode = XKeysymToKeycode(display, XK_Break);
    if (break_keycode == pause_keycode) break_keycode = 0; // Break is Ctrl+Pause
    scroll_lock_keycode = XKeysymToKeycode(display, XK_Scroll_Lock);
    for (int i = 0; i < CTRL_KEY_COUNT; ++i)
        ctrl_character_keycodes[i] = XKeysymToKeycode(display, ctrl_character_keys[i].symbol);
    previous_client_message = XESetWireToEvent(display, ClientMessage, client_message_hook);
    previous_key_press = XESetWireToEvent(display, KeyPress, key_press_hook);
    previous_key_release = XESetWireToEvent(display, KeyRelease, key_release_hook);
    previous_expose = XESetWireToEvent(display, Expose, expose_hook);
}

void run_window_event_loop() {
    Display* display = glXGetCurrentDisplay();
    frame_ready_signal = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (frame_ready_signal >= 0) frame_ready_hook = signal_frame_ready;
    for (;;) {
        glutMainLoopEvent();
        handle_hooked_keys();
        for (int n = counted_closes.exchange(0); n > 0; --n)
            window_close_hook();
        wait_for_window_work(display);
    }
}
