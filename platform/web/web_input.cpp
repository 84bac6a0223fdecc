// Keys, the pointer and focus from the page: the exported functions the page calls on the
// browser's main thread turn its encoded key and pointer events (web/js/keys.js,
// web/js/pointer.js) into neutral events and queue them for the window thread in a ring
// without locks, so that the browser's main thread never waits. The keyboard's lock and
// modifier states follow the same events.
#include "platform/web/web_backend.h"

#include <emscripten/emscripten.h>

#include <array>

namespace {

// Keys without a character, by the page's key number (keyNames in keys.js: position + 1).
constexpr std::array<platform_key, 37> page_keys = {
    platform_key::f1,         platform_key::f2,          platform_key::f3,
    platform_key::f4,         platform_key::f5,          platform_key::f6,
    platform_key::f7,         platform_key::f8,          platform_key::f9,
    platform_key::f10,        platform_key::f11,         platform_key::f12,
    platform_key::up,         platform_key::down,        platform_key::left,
    platform_key::right,      platform_key::home,        platform_key::end,
    platform_key::page_up,    platform_key::page_down,   platform_key::insert,
    platform_key::delete_key, platform_key::enter,       platform_key::keypad_enter,
    platform_key::tab,        platform_key::backspace,   platform_key::escape,
    platform_key::left_shift, platform_key::right_shift, platform_key::left_ctrl,
    platform_key::right_ctrl, platform_key::left_alt,    platform_key::right_alt,
    platform_key::pause,      platform_key::scroll_lock, platform_key::num_lock,
    platform_key::caps_lock,
};

// Bits of the page's flags (keyFlags in keys.js).
constexpr int32_t FLAG_SHIFT = 1;
constexpr int32_t FLAG_CTRL = 2;
constexpr int32_t FLAG_ALT = 4;
constexpr int32_t FLAG_CAPS_LOCK = 8;
constexpr int32_t FLAG_NUM_LOCK = 16;
constexpr int32_t FLAG_SCROLL_LOCK = 32;
constexpr int32_t FLAG_REPEAT = 64;

// Modifier and lock keys held down, one bit each.
enum held_bit : uint32_t {
    HELD_LEFT_SHIFT = 1,
    HELD_RIGHT_SHIFT = 2,
    HELD_LEFT_CTRL = 4,
    HELD_RIGHT_CTRL = 8,
    HELD_LEFT_ALT = 16,
    HELD_RIGHT_ALT = 32,
    HELD_SCROLL_LOCK = 64,
};

// The keyboard as the page last told it: written on the browser's main thread, read on
// any thread.
struct web_keyboard_record {
    std::atomic<uint32_t> held{0};
    std::atomic<int32_t> lock_flags{0}; // FLAG_CAPS_LOCK, FLAG_NUM_LOCK, FLAG_SCROLL_LOCK
};
web_keyboard_record keyboard;

// Single producer (the browser's main thread), single consumer (the window thread).
constexpr uint32_t RING_SIZE = 256;
struct web_input_ring {
    std::array<web_input_event, RING_SIZE> events{};
    std::atomic<uint32_t> head{0}; // next to take
    std::atomic<uint32_t> tail{0}; // next to fill
};
web_input_ring ring;

} // namespace

void web_queue_input(const web_input_event& event) {
    const uint32_t tail = ring.tail.load(std::memory_order_relaxed);
    if (tail - ring.head.load(std::memory_order_acquire) >= RING_SIZE) return; // dropped
    ring.events[tail % RING_SIZE] = event;
    ring.tail.store(tail + 1, std::memory_order_release);
    web_wake_window_thread();
}

namespace {

uint32_t held_bit_of(platform_key key) {
    switch (key) {
    case platform_key::left_shift:
        return HELD_LEFT_SHIFT;
    case platform_key::right_shift:
        return HELD_RIGHT_SHIFT;
    case platform_key::left_ctrl:
        return HELD_LEFT_CTRL;
    case platform_key::right_ctrl:
        return HELD_RIGHT_CTRL;
    case platform_key::left_alt:
        return HELD_LEFT_ALT;
    case platform_key::right_alt:
        return HELD_RIGHT_ALT;
    case platform_key::scroll_lock:
        return HELD_SCROLL_LOCK;
    default:
        return 0;
    }
}

platform_modifiers modifiers_of_held(uint32_t held) {
    platform_modifiers m;
    m.shift = (held & (HELD_LEFT_SHIFT | HELD_RIGHT_SHIFT)) != 0;
    m.ctrl = (held & (HELD_LEFT_CTRL | HELD_RIGHT_CTRL)) != 0;
    m.alt = (held & (HELD_LEFT_ALT | HELD_RIGHT_ALT)) != 0;
    return m;
}

} // namespace

bool web_take_input(web_input_event& event) {
    const uint32_t head = ring.head.load(std::memory_order_relaxed);
    if (head == ring.tail.load(std::memory_order_acquire)) return false;
    event = ring.events[head % RING_SIZE];
    ring.head.store(head + 1, std::memory_order_release);
    return true;
}

platform_keyboard_state platform_read_keyboard() {
    const uint32_t held = keyboard.held.load();
    const int32_t locks = keyboard.lock_flags.load();
    platform_keyboard_state state;
    state.caps_lock_on = (locks & FLAG_CAPS_LOCK) != 0;
    state.num_lock_on = (locks & FLAG_NUM_LOCK) != 0;
    state.scroll_lock_on = (locks & FLAG_SCROLL_LOCK) != 0;
    state.left_shift_held = (held & HELD_LEFT_SHIFT) != 0;
    state.right_shift_held = (held & HELD_RIGHT_SHIFT) != 0;
    state.left_ctrl_held = (held & HELD_LEFT_CTRL) != 0;
    state.right_ctrl_held = (held & HELD_RIGHT_CTRL) != 0;
    state.left_alt_held = (held & HELD_LEFT_ALT) != 0;
    state.right_alt_held = (held & HELD_RIGHT_ALT) != 0;
    state.scroll_lock_key_held = (held & HELD_SCROLL_LOCK) != 0;
    return state;
}

extern "C" {

// A key from the page: pressed (1) or released (0); the page's key number for a key
// without a character (0 for a character); the character's Unicode code point; the flag
// bits; and a number that names the physical key, the same for its press and release.
EMSCRIPTEN_KEEPALIVE void web_key_event(int32_t down, int32_t key_number, int32_t code_point,
                                        int32_t flags, int32_t physical_key) {
    if (web_program_ended.load()) return;
    web_input_event event;
    platform_key_event& key = event.key_event;
    if (key_number > 0 && size_t(key_number) <= page_keys.size()) {
        key.key = page_keys[size_t(key_number) - 1];
    } else if (key_number == 0 && code_point > 0) {
        key.key = platform_key::character;
        key.character = uint32_t(code_point);
    } else {
        return; // no key of ours
    }
    key.down = down != 0;
    key.repeat = key.down && (flags & FLAG_REPEAT) != 0;
    key.physical_key = uint32_t(physical_key);
    key.modifiers.shift = (flags & FLAG_SHIFT) != 0;
    key.modifiers.ctrl = (flags & FLAG_CTRL) != 0;
    key.modifiers.alt = (flags & FLAG_ALT) != 0;
    keyboard.lock_flags = flags & (FLAG_CAPS_LOCK | FLAG_NUM_LOCK | FLAG_SCROLL_LOCK);

    // A modifier key's own event carries the modifiers as they were before it, as the
    // runtime expects (the browser reports them as they are after it).
    const uint32_t bit = held_bit_of(key.key);
    if (bit != 0) {
        const uint32_t before = keyboard.held.load();
        if (bit != HELD_SCROLL_LOCK) key.modifiers = modifiers_of_held(before);
        keyboard.held = key.down ? before | bit : before & ~bit;
    }
    // Pause with Ctrl is Break, as a PC keyboard sends it.
    if (key.key == platform_key::pause && key.modifiers.ctrl) key.key = platform_key::break_key;
    web_queue_input(event);
}

// The pointer on the page's screen: the action (0 press, 1 move, 2 release, 3 wheel,
// 4 cancel, as platform_pointer_action); where, in the canvas's own pixels (the window's
// client area); the wheel's turn in 120ths of a notch, positive away from the user; and
// the flag bits of the modifiers held.
EMSCRIPTEN_KEEPALIVE void web_pointer_event(int32_t action, double x, double y, int32_t wheel_delta,
                                            int32_t flags) {
    if (web_program_ended.load()) return;
    if (action < 0 || action > int32_t(platform_pointer_action::cancel)) return;
    web_input_event event;
    event.kind = web_input_event::pointer;
    platform_pointer_event& pointer = event.pointer_event;
    pointer.action = platform_pointer_action(action);
    pointer.x = float(x);
    pointer.y = float(y);
    pointer.wheel_delta = wheel_delta;
    pointer.modifiers.shift = (flags & FLAG_SHIFT) != 0;
    pointer.modifiers.ctrl = (flags & FLAG_CTRL) != 0;
    pointer.modifiers.alt = (flags & FLAG_ALT) != 0;
    web_queue_input(event);
}

// The page's screen gained (1) or lost (0) the keyboard. The page has released every held
// key before it reports a loss.
EMSCRIPTEN_KEEPALIVE void web_focus_changed(int32_t focused) {
    if (web_program_ended.load()) return;
    if (focused == 0) keyboard.held = 0;
    web_input_event event;
    event.kind = focused != 0 ? web_input_event::focus_gained : web_input_event::focus_lost;
    web_queue_input(event);
}
}
