// The central key handlers: held keys, the BIOS flag bytes, system keys, key traps and
// the translation of a key into the (character, scan code) pair stored in key_buffer.
#include "runtime/display/keyboard.h"

#include "platform/platform.h"
#include "runtime/core/startup.h"
#include "runtime/display/legacy_memory.h"
#include "runtime/display/window.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <mutex>
#include <vector>

std::atomic<uint8_t> program_paused{0};
std::atomic<int32_t> key_pressed{0};

namespace {

struct held_key {
    int32_t code = 0;
    int32_t native_code = 0;
};

// Serialises whole key-handler calls (main thread, display thread for the locks);
// re-entrant because a replacement string feeds keys back through the handlers.
std::recursive_mutex key_lock;
std::vector<held_key> held_keys;

constexpr int KEY_HIT_RING_SIZE = 8192;
int64_t key_hit_ring[KEY_HIT_RING_SIZE] = {};
int key_hit_head = 0;
int key_hit_tail = 0;

constexpr int SCAN_QUEUE_SIZE = 256;
uint8_t scan_code_queue[SCAN_QUEUE_SIZE] = {};
int scan_queue_count = 0;
uint8_t last_port_byte = 129;

constexpr int TRAP_HELD_SIZE = 256;
int32_t trap_held_keys[TRAP_HELD_SIZE] = {};

bool feeding_replacement = false; // replacement strings skip the trap checks

// The code each physical key's press produced, so that its release releases that code
// even when the window library reports the release as another character (Shift let go
// first: "+" down, "=" up). Indexed by scan code, or 256 + character without a record.
int32_t press_code_by_key[512] = {};

// The modifiers of the last window callback, for keys fed without one.
int last_callback_modifiers = 0;

void append_key_hit(int64_t value) {
    key_hit_ring[key_hit_tail] = value;
    key_hit_tail = (key_hit_tail + 1) % KEY_HIT_RING_SIZE;
    if (key_hit_tail == key_hit_head) key_hit_head = (key_hit_head + 1) % KEY_HIT_RING_SIZE;
}

void append_scan_byte(uint8_t value) {
    if (scan_queue_count > 0 && scan_code_queue[scan_queue_count - 1] == value) return;
    if (scan_queue_count == SCAN_QUEUE_SIZE) {
        std::copy(scan_code_queue + 1, scan_code_queue + SCAN_QUEUE_SIZE, scan_code_queue);
        --scan_queue_count;
    }
    scan_code_queue[scan_queue_count++] = value;
}

bool held(int32_t code) {
    return std::any_of(held_keys.begin(), held_keys.end(),
                       [code](const held_key& k) { return k.code == code; });
}

void add_held(int32_t code, int32_t native_code) {
    if (!held(code)) held_keys.push_back({code, native_code});
}

void remove_held(int32_t code) {
    std::erase_if(held_keys, [code](const held_key& k) { return k.code == code; });
}

void toggle_held(int32_t code) {
    if (held(code))
        remove_held(code);
    else
        add_held(code, 0);
}

// Keypad twins: no event of this system produces them, but the query honours them.
int32_t keypad_twin(int32_t code) {
    switch (code) {
    case 13:
        return 100271;
    case '*':
        return 100268;
    case '+':
        return 100270;
    case '-':
        return 100269;
    case '.':
        return 100266;
    case '/':
        return 100267;
    case 0x5200:
        return 200000;
    case 0x4F00:
        return 200001;
    case 0x5000:
        return 200002;
    case 0x5100:
        return 200003;
    case 0x4B00:
        return 200004;
    case 0x4C00:
        return 200005;
    case 0x4D00:
        return 200006;
    case 0x4700:
        return 200007;
    case 0x4800:
        return 200008;
    case 0x4900:
        return 200009;
    case 0x5300:
        return 200010;
    default:
        break;
    }
    if (code >= '0' && code <= '9') return 100256 + (code - '0');
    return 0;
}

bool held_or_twin(int32_t code) {
    if (held(code)) return true;
    const int32_t twin = keypad_twin(code);
    return twin != 0 && held(twin);
}

bool shift_held() {
    return held(KEY_RIGHT_SHIFT) || held(KEY_LEFT_SHIFT);
}
bool ctrl_held() {
    return held(KEY_RIGHT_CTRL) || held(KEY_LEFT_CTRL);
}
bool alt_held() {
    return held(KEY_RIGHT_ALT) || held(KEY_LEFT_ALT);
}

// Make codes of the modifier and lock keys; 0 for the other codes above 65535.
uint8_t modifier_make_code(int32_t code) {
    switch (code) {
    case KEY_LEFT_SHIFT:
        return 42;
    case KEY_RIGHT_SHIFT:
        return 54;
    case KEY_LEFT_ALT:
    case KEY_RIGHT_ALT:
        return 56;
    case KEY_LEFT_CTRL:
    case KEY_RIGHT_CTRL:
        return 29;
    case KEY_NUM_LOCK_ON:
        return 69;
    case KEY_CAPS_LOCK_ON:
        return 58;
    case KEY_SCROLL_LOCK:
        return 70;
    default:
        return 0;
    }
}

// The translation record of a character or extended code, or null.
const key_translation_record* record_of(int32_t code) {
    if (code == KEY_CODE_ZERO) code = 0;
    if (code >= 0 && code < 256) return &key_translation[code];
    if (code >= 256 && code < 65536) return &key_translation[256 + (code >> 8)];
    return nullptr;
}

uint8_t scan_code_of(int32_t code) {
    if (code > 65535) return modifier_make_code(code);
    const key_translation_record* record = record_of(code);
    return record != nullptr ? uint8_t((*record)[KEY_FIELD_SCAN]) : 0;
}

bool is_cursor_block_key(int32_t code) {
    switch (code) {
    case 0x4800:
    case 0x4B00:
    case 0x4D00:
    case 0x5000:
    case 0x5200:
    case 0x5300:
    case 0x4700:
    case 0x4F00:
    case 0x4900:
    case 0x5100:
    case KEY_RIGHT_CTRL:
    case KEY_RIGHT_ALT:
        return true;
    default:
        return false;
    }
}

// A user-defined trap key: its scan code, and exactly the modifiers its mask names.
bool user_key_matches(const key_event_record& record, int32_t code) {
    if (record.user_scan_code != scan_code_of(code)) return false;
    const uint8_t mask = record.user_modifiers;
    struct modifier_rule {
        bool named;
        bool is_held;
        bool key_is_it;
    };
    const modifier_rule rules[] = {
        {(mask & 0x03) != 0, shift_held(), code == KEY_LEFT_SHIFT || code == KEY_RIGHT_SHIFT},
        {(mask & 0x04) != 0, ctrl_held(), code == KEY_LEFT_CTRL || code == KEY_RIGHT_CTRL},
        {(mask & 0x08) != 0, alt_held(), code == KEY_LEFT_ALT || code == KEY_RIGHT_ALT},
    };
    for (const modifier_rule& rule : rules)
        if (!rule.key_is_it && rule.named != rule.is_held) return false;
    if ((mask & 0x20) != 0 && !held(KEY_NUM_LOCK_ON)) return false;
    if ((mask & 0x40) != 0 && !held(KEY_CAPS_LOCK_ON)) return false;
    return ((mask & 0x80) != 0) == is_cursor_block_key(code);
}

void remember_trap_held(int32_t code) {
    for (int32_t& entry : trap_held_keys)
        if (entry == 0) {
            entry = code;
            return;
        }
}

bool forget_trap_held(int32_t code) {
    for (int32_t& entry : trap_held_keys)
        if (entry == code) {
            entry = 0;
            return true;
        }
    return false;
}

void feed_replacement(const rt_string* text) {
    feeding_replacement = true;
    for (int32_t i = 0; i < text->length; ++i) {
        char_key_event(text->data[i], 1, last_callback_modifiers);
        char_key_event(text->data[i], 0, last_callback_modifiers);
    }
    feeding_replacement = false;
}

// Key traps: true when a record took the key (it then never reaches key_buffer).
bool key_taken_by_trap(int32_t code, int32_t raw_code) {
    if (feeding_replacement) return false;
    for (key_event_record& record : key_event_table) {
        const uint8_t state = record.state.load(std::memory_order_acquire);
        if (state == 0 || record.handler == nullptr) continue;
        const bool matches = record.user_scan_code != 0
                                 ? user_key_matches(record, code)
                                 : (record.key_code != 0 && record.key_code == code) ||
                                       (record.second_code != 0 && record.second_code == raw_code);
        if (!matches) continue;
        if (record.replacement != nullptr) {
            feed_replacement(record.replacement);
            remember_trap_held(code);
            return true;
        }
        if (state == 1)
            record.pending.fetch_add(1, std::memory_order_acq_rel);
        else
            record.pending.store(1, std::memory_order_release);
        event_pending.store(1, std::memory_order_release);
        remember_trap_held(code);
        return true;
    }
    return false;
}

// Stores what the record's column gives: nothing, an extended pair or a character.
void store_translated(int32_t value, uint8_t scan_code) {
    if (value == 0) return;
    if ((value & 0xFF00) != 0)
        key_buffer_put(0, uint8_t(value >> 8));
    else
        key_buffer_put(uint8_t(value), scan_code);
}

void enter_key(int32_t code, bool insert_was_held, bool scroll_was_held) {
    int column = KEY_FIELD_PLAIN;
    if (shift_held()) column = KEY_FIELD_SHIFT;
    if (ctrl_held()) column = KEY_FIELD_CTRL;
    if (alt_held()) column = KEY_FIELD_ALT;

    const int32_t value = code == KEY_CODE_ZERO ? 0 : code;
    if (value < 256) {
        const key_translation_record& record = key_translation[value];
        if (record[KEY_FIELD_SCAN] == 0) {
            key_buffer_put(uint8_t(value), 0);
            return;
        }
        append_scan_byte(uint8_t(record[KEY_FIELD_SCAN]));
        store_translated(record[column], uint8_t(record[KEY_FIELD_SCAN]));
        return;
    }
    if (value < 65536) {
        const key_translation_record& record = key_translation[256 + (value >> 8)];
        if (record[KEY_FIELD_PLAIN] == 0) {
            key_buffer_put(0, uint8_t(value >> 8));
            return;
        }
        append_scan_byte(uint8_t(record[KEY_FIELD_SCAN]));
        if (value == 0x5200 && !insert_was_held && !shift_held() && !ctrl_held() && !alt_held()) {
            toggle_held(KEY_MARK_INSERT_MODE);
            update_bios_key_flags();
        }
        store_translated(record[column], uint8_t(record[KEY_FIELD_SCAN]));
        return;
    }
    const uint8_t make_code = modifier_make_code(value);
    if (make_code != 0) append_scan_byte(make_code);
    if (value == KEY_SCROLL_LOCK && !scroll_was_held) toggle_held(KEY_MARK_SCROLL_LOCK_ON);
    update_bios_key_flags();
}

// Index of a physical key for press/release pairing.
int physical_key_of(int32_t code) {
    const uint8_t scan = scan_code_of(code);
    if (scan != 0) return scan;
    return code >= 0 && code < 256 ? 256 + code : -1;
}

void store_flag_byte(uint32_t address, uint8_t value) {
    std::atomic_ref<uint8_t>(legacy_memory[address]).store(value, std::memory_order_release);
}

} // namespace

void on_key_down(int32_t code) {
    on_key_down(code, 0);
}

void on_key_down(int32_t code, int32_t native_code) {
    std::lock_guard<std::recursive_mutex> guard(key_lock);
    const int32_t raw_code = code;
    if (code == 0) code = KEY_CODE_ZERO;
    const bool insert_was_held = held(0x5200);
    const bool scroll_was_held = held(KEY_SCROLL_LOCK);
    add_held(code, native_code);

    const bool ctrl = ctrl_held();
    if (code == KEY_BREAK || (ctrl && (code == KEY_SCROLL_LOCK || code == KEY_BREAK_ALT))) {
        if (exit_intercept != 0)
            close_requests.fetch_or(2);
        else
            exit_requested = 1;
    } else if (code == 0x3E00 && alt_held()) {
        if (exit_intercept != 0)
            close_requests.fetch_or(1);
        else
            exit_requested = 1;
    } else if (code == KEY_PAUSE || (ctrl && code == KEY_NUM_LOCK_ON)) {
        program_paused.fetch_or(1);
        event_pending.store(1, std::memory_order_release);
    } else if ((program_paused.load() & 1) != 0) {
        program_paused.fetch_and(uint8_t(~1u)); // this key only ends the pause
    } else if (code == 13 && alt_held() && full_screen_only_mode >= 0) {
        cycle_presentation();
    } else if (!key_taken_by_trap(code, raw_code)) {
        append_key_hit(code);
        enter_key(code, insert_was_held, scroll_was_held);
    }
    key_pressed.store(1, std::memory_order_release);
}

void on_key_up(int32_t code) {
    std::lock_guard<std::recursive_mutex> guard(key_lock);
    if (code == 0) code = KEY_CODE_ZERO;
    remove_held(code);
    if (forget_trap_held(code)) return;
    append_key_hit(-int64_t(code));
    const int32_t value = code == KEY_CODE_ZERO ? 0 : code;
    if (value < 256) {
        const key_translation_record& record = key_translation[value];
        if (record[KEY_FIELD_PLAIN] != 0) append_scan_byte(uint8_t(record[KEY_FIELD_SCAN] + 128));
    } else if (value < 65536) {
        const key_translation_record& record = key_translation[256 + (value >> 8)];
        if (record[KEY_FIELD_PLAIN] != 0) append_scan_byte(uint8_t(record[KEY_FIELD_SCAN] + 128));
        if (value == 0x5200) update_bios_key_flags();
    } else if (const uint8_t make_code = modifier_make_code(value); make_code != 0) {
        append_scan_byte(uint8_t(make_code + 128));
        update_bios_key_flags();
    }
}

bool is_key_held(int32_t code) {
    std::lock_guard<std::recursive_mutex> guard(key_lock);
    return held_or_twin(code);
}

void update_bios_key_flags() {
    std::lock_guard<std::recursive_mutex> guard(key_lock);
    const auto bit = [](bool on, int n) { return uint8_t(on ? 1u << n : 0u); };
    const uint8_t flags_1 = bit(held(KEY_RIGHT_SHIFT), 0) | bit(held(KEY_LEFT_SHIFT), 1) |
                            bit(ctrl_held(), 2) | bit(alt_held(), 3) |
                            bit(held(KEY_MARK_SCROLL_LOCK_ON), 4) | bit(held(KEY_NUM_LOCK_ON), 5) |
                            bit(held(KEY_CAPS_LOCK_ON), 6) | bit(held(KEY_MARK_INSERT_MODE), 7);
    const uint8_t flags_2 = bit(held(KEY_LEFT_CTRL), 0) | bit(held(KEY_LEFT_ALT), 1) |
                            bit(held(KEY_SYSRQ), 2) | bit(held(KEY_PAUSE), 3) |
                            bit(held(KEY_SCROLL_LOCK), 4) | bit(held(0x5200), 7);
    const uint8_t flags_3 = bit(held(KEY_RIGHT_CTRL), 0) | bit(held(KEY_RIGHT_ALT), 1) | 0x10;
    store_flag_byte(BIOS_KEY_FLAGS_1, flags_1);
    store_flag_byte(BIOS_KEY_FLAGS_2, flags_2);
    store_flag_byte(BIOS_KEY_FLAGS_3, flags_3);
}

// ---- Window library callbacks: the only place that reads its modifier state ----

namespace {

int callback_modifiers(unsigned char key, bool down) {
    last_callback_modifiers = glutGetModifiers();
    int modifiers = last_callback_modifiers;
    if ((modifiers & KEY_MODIFIER_CTRL) != 0 && ctrl_character_from_named_key(key, down))
        modifiers |= KEY_NAMED_KEY;
    return modifiers;
}

} // namespace

void keyboard_callback(unsigned char key, int, int) {
    char_key_event(key & 0xFF, 1, callback_modifiers(key, true));
}

void keyboard_up_callback(unsigned char key, int, int) {
    char_key_event(key & 0xFF, 0, callback_modifiers(key, false));
}

void special_callback(int key, int, int) {
    last_callback_modifiers = glutGetModifiers();
    special_key_event(key, 1, last_callback_modifiers);
}

void special_up_callback(int key, int, int) {
    last_callback_modifiers = glutGetModifiers();
    special_key_event(key, 0, last_callback_modifiers);
}

void release_stale_modifiers(int modifiers) {
    std::lock_guard<std::recursive_mutex> guard(key_lock);
    const struct {
        int bit;
        int32_t left, right;
    } modifier_keys[] = {{KEY_MODIFIER_SHIFT, KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT},
                         {KEY_MODIFIER_CTRL, KEY_LEFT_CTRL, KEY_RIGHT_CTRL},
                         {KEY_MODIFIER_ALT, KEY_LEFT_ALT, KEY_RIGHT_ALT}};
    for (const auto& m : modifier_keys) {
        if ((modifiers & m.bit) != 0) continue;
        if (held(m.left)) on_key_up(m.left);
        if (held(m.right)) on_key_up(m.right);
    }
}

void char_key_event(int key, int down) {
    char_key_event(key, down, last_callback_modifiers);
}

void char_key_event(int key, int down, int modifiers) {
    std::lock_guard<std::recursive_mutex> guard(key_lock);
    if (!feeding_replacement) release_stale_modifiers(modifiers);
    // The window library folds Caps Lock into Shift; only a held Shift key counts here.
    const bool shift =
        (modifiers & KEY_MODIFIER_SHIFT) != 0 && (shift_held() || !held(KEY_CAPS_LOCK_ON));
    if ((modifiers & KEY_MODIFIER_CTRL) != 0 && (modifiers & KEY_NAMED_KEY) != 0) {
        if (key == 13) key = 10; // Ctrl+Enter gives line feed, as Enter's Ctrl column says
    }
    if ((modifiers & KEY_MODIFIER_CTRL) != 0) {
        if (key == 10)
            key = 13;
        else if (key >= 1 && key <= 26 && (modifiers & KEY_NAMED_KEY) == 0)
            key += shift ? 64 : 96; // control characters become their letter again
    }
    if (key == 127) key = 0x5300; // the Delete key arrives as character 127

    const int physical = physical_key_of(key);
    if (down != 0) {
        if (physical >= 0) press_code_by_key[physical] = key;
        on_key_down(key);
        return;
    }
    if (physical >= 0 && press_code_by_key[physical] != 0) {
        key = press_code_by_key[physical];
        press_code_by_key[physical] = 0;
    }
    on_key_up(key);
}

void special_key_event(int key, int down, int modifiers) {
    std::lock_guard<std::recursive_mutex> guard(key_lock);
    release_stale_modifiers(modifiers);
    special_key_event(key, down);
}

void special_key_event(int key, int down) {
    int32_t code = 0;
    if (key >= GLUT_KEY_F1 && key <= GLUT_KEY_F10) {
        code = (0x3B + key - GLUT_KEY_F1) << 8;
    } else {
        switch (key) {
        case GLUT_KEY_F11:
            code = 0x8500;
            break;
        case GLUT_KEY_F12:
            code = 0x8600;
            break;
        case GLUT_KEY_LEFT:
            code = 0x4B00;
            break;
        case GLUT_KEY_UP:
            code = 0x4800;
            break;
        case GLUT_KEY_RIGHT:
            code = 0x4D00;
            break;
        case GLUT_KEY_DOWN:
            code = 0x5000;
            break;
        case GLUT_KEY_PAGE_UP:
            code = 0x4900;
            break;
        case GLUT_KEY_PAGE_DOWN:
            code = 0x5100;
            break;
        case GLUT_KEY_HOME:
            code = 0x4700;
            break;
        case GLUT_KEY_END:
            code = 0x4F00;
            break;
        case GLUT_KEY_INSERT:
            code = 0x5200;
            break;
        case GLUT_KEY_DELETE:
            code = 0x5300;
            break;
        case GLUT_KEY_SHIFT_L:
            code = KEY_LEFT_SHIFT;
            break;
        case GLUT_KEY_SHIFT_R:
            code = KEY_RIGHT_SHIFT;
            break;
        case GLUT_KEY_CTRL_L:
            code = KEY_LEFT_CTRL;
            break;
        case GLUT_KEY_CTRL_R:
            code = KEY_RIGHT_CTRL;
            break;
        case GLUT_KEY_ALT_L:
            code = KEY_LEFT_ALT;
            break;
        case GLUT_KEY_ALT_R:
            code = KEY_RIGHT_ALT;
            break;
        default:
            return;
        }
    }
    if (down != 0)
        on_key_down(code);
    else
        on_key_up(code);
}

// ---- Lock keys and start-up ----

void sync_lock_keys() {
    const keyboard_snapshot now = platform.read_keyboard();
    std::lock_guard<std::recursive_mutex> guard(key_lock);
    // Scroll Lock is not followed here: X drives no Scroll Lock indicator, so its state
    // is toggled by the Scroll Lock key's own presses (see on_key_down).
    const struct {
        bool on;
        int32_t code;
    } locks[] = {{now.caps_lock_on, KEY_CAPS_LOCK_ON}, {now.num_lock_on, KEY_NUM_LOCK_ON}};
    for (const auto& lock : locks) {
        if (lock.on == held(lock.code)) continue;
        if (held(lock.code))
            on_key_up(lock.code);
        else
            on_key_down(lock.code, lock.code - 100000);
        update_bios_key_flags();
    }
}

void init_keyboard_state() {
    std::lock_guard<std::recursive_mutex> guard(key_lock);
    held_keys.clear();
    std::fill(std::begin(trap_held_keys), std::end(trap_held_keys), 0);
    std::fill(std::begin(press_code_by_key), std::end(press_code_by_key), 0);
    key_hit_head = key_hit_tail = 0;
    scan_queue_count = 0;
    last_port_byte = 129;

    const keyboard_snapshot now = platform.read_keyboard();
    if (now.scroll_lock_on) add_held(KEY_MARK_SCROLL_LOCK_ON, 0);
    const struct {
        bool pressed;
        int32_t code;
    } seeds[] = {{now.scroll_lock_key_held, KEY_SCROLL_LOCK}, {now.left_shift_held, KEY_LEFT_SHIFT},
                 {now.right_shift_held, KEY_RIGHT_SHIFT},     {now.left_ctrl_held, KEY_LEFT_CTRL},
                 {now.right_ctrl_held, KEY_RIGHT_CTRL},       {now.left_alt_held, KEY_LEFT_ALT},
                 {now.right_alt_held, KEY_RIGHT_ALT},         {now.caps_lock_on, KEY_CAPS_LOCK_ON},
                 {now.num_lock_on, KEY_NUM_LOCK_ON}};
    for (const auto& seed : seeds)
        if (seed.pressed) on_key_down(seed.code, seed.code - 100000);
    update_bios_key_flags();

    std::atomic_ref<uint8_t>(legacy_memory[BIOS_KEY_HEAD + 1]).store(0);
    std::atomic_ref<uint8_t>(legacy_memory[BIOS_KEY_TAIL + 1]).store(0);
    std::atomic_ref<uint8_t>(legacy_memory[BIOS_KEY_HEAD]).store(0x1E);
    std::atomic_ref<uint8_t>(legacy_memory[BIOS_KEY_TAIL]).store(0x1E);
}

// ---- Secondary records ----

int64_t key_hit_ring_last() {
    std::lock_guard<std::recursive_mutex> guard(key_lock);
    if (key_hit_head == key_hit_tail) return 0;
    return key_hit_ring[(key_hit_tail + KEY_HIT_RING_SIZE - 1) % KEY_HIT_RING_SIZE];
}

int scan_code_queue_count() {
    std::lock_guard<std::recursive_mutex> guard(key_lock);
    return scan_queue_count;
}

uint8_t read_keyboard_port() {
    std::lock_guard<std::recursive_mutex> guard(key_lock);
    if (scan_queue_count > 0) {
        last_port_byte = scan_code_queue[0];
        std::copy(scan_code_queue + 1, scan_code_queue + scan_queue_count, scan_code_queue);
        --scan_queue_count;
    }
    return last_port_byte;
}
