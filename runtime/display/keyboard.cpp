// The central key handlers: held keys, the BIOS flag bytes, system keys, key traps and
// the translation of a key into the (character, scan code) pair stored in key_buffer.
#include "runtime/display/keyboard.h"
#include "runtime/display/key_buffer.h"
#include "runtime/display/key_translation.h"

#include "platform/platform.h"
#include "runtime/core/legacy_memory.h"
#include "runtime/core/process_flags.h"
#include "runtime/display/presentation.h"
#include "runtime/errors/key_traps.h"

#include <algorithm>
#include <mutex>
#include <vector>

// Keeps one shared record of the keyboard and turns each key press or release into changes of it.
// A press enters held_keys first, then passes the system keys, the pause and the key traps in that
// order, and a key that none of them takes is translated through key_translation into a pair for
// key_buffer. A release undoes the held entry and is logged, unless a trap took the press. The
// modifier tests, the BIOS flag bytes and the trap masks are all worked out from held_keys, so
// that list must be changed before they are consulted. The helpers in the unnamed namespaces take
// no lock themselves and rely on their callers holding key_lock.
keyboard_record keyboard;

namespace {

// Equal head and tail mean an empty ring, so it holds at most KEY_HIT_RING_SIZE - 1 entries. When
// the tail catches up with the head, the head moves on and the oldest entry is lost.
void append_key_hit(int64_t value) {
    keyboard.key_hit_ring[keyboard.key_hit_tail] = value;
    keyboard.key_hit_tail = (keyboard.key_hit_tail + 1) % KEY_HIT_RING_SIZE;
    if (keyboard.key_hit_tail == keyboard.key_hit_head)
        keyboard.key_hit_head = (keyboard.key_hit_head + 1) % KEY_HIT_RING_SIZE;
}

// A byte equal to the newest queued one is skipped, so auto-repeat of a held key does not fill the
// queue: 30, 30, 30 leaves a single 30 as long as it has not been read.
void append_scan_byte(uint8_t value) {
    if (keyboard.scan_queue_count > 0 &&
        keyboard.scan_code_queue[keyboard.scan_queue_count - 1] == value)
        return;
    // A full queue drops its oldest byte and moves the rest down, because index 0 must stay the
    // next byte for read_keyboard_port.
    if (keyboard.scan_queue_count == SCAN_QUEUE_SIZE) {
        std::copy(keyboard.scan_code_queue + 1, keyboard.scan_code_queue + SCAN_QUEUE_SIZE,
                  keyboard.scan_code_queue);
        --keyboard.scan_queue_count;
    }
    keyboard.scan_code_queue[keyboard.scan_queue_count++] = value;
}

// held_keys also carries states that are not keys being down: the Caps Lock and Num Lock toggles
// and the marks for insert mode and Scroll Lock. For those codes, held means switched on.
bool held(int32_t code) {
    return std::any_of(keyboard.held_keys.begin(), keyboard.held_keys.end(),
                       [code](const held_key& k) { return k.code == code; });
}

// A code is entered once, so auto-repeat adds nothing and keeps the native code of the first
// press.
void add_held(int32_t code, int32_t native_code) {
    if (!held(code)) keyboard.held_keys.push_back({code, native_code});
}

void remove_held(int32_t code) {
    std::erase_if(keyboard.held_keys, [code](const held_key& k) { return k.code == code; });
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
    // The digits have consecutive twins: '7' gives 100256 + 7 = 100263.
    if (code >= '0' && code <= '9') return 100256 + (code - '0');
    return 0;
}

// A twin of 0 means the code has none, so it is not looked up.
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
    // An extended code carries its scan code in the high byte: 0x5200 gives 256 + 82 = record 338.
    // The highest code, 65535, gives record 511, still inside the 536 records.
    if (code >= 256 && code < 65536) return &key_translation[256 + (code >> 8)];
    return nullptr;
}

// Right Ctrl and Right Alt count with the cursor block here, so a user-defined trap needs mask bit
// 0x80 to match them.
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
    // Scan codes are compared, not characters, so a trap on scan code 30 matches both 'a' and 'A'.
    if (record.user_scan_code != scan_code_of(code)) return false;
    const uint8_t mask = record.user_modifiers;
    struct modifier_rule {
        bool named;
        bool is_held;
        bool key_is_it;
    };
    // Either of the two Shift bits accepts either Shift key. The last column excuses the key being
    // tested: on_key_down has already put it in held_keys, so a trap on Shift itself would
    // otherwise fail for finding Shift held.
    const modifier_rule rules[] = {
        {(mask & 0x03) != 0, shift_held(), code == KEY_LEFT_SHIFT || code == KEY_RIGHT_SHIFT},
        {(mask & 0x04) != 0, ctrl_held(), code == KEY_LEFT_CTRL || code == KEY_RIGHT_CTRL},
        {(mask & 0x08) != 0, alt_held(), code == KEY_LEFT_ALT || code == KEY_RIGHT_ALT},
    };
    // With mask 0x04, Ctrl+A matches but Ctrl+Shift+A does not, because Shift is held without
    // being named.
    for (const modifier_rule& rule : rules)
        if (!rule.key_is_it && rule.named != rule.is_held) return false;
    // The lock bits work one way: a named lock must be on, but a lock that is on without being
    // named does not prevent the match.
    if ((mask & 0x20) != 0 && !held(KEY_NUM_LOCK_ON)) return false;
    if ((mask & 0x40) != 0 && !held(KEY_CAPS_LOCK_ON)) return false;
    // This bit must agree in both directions: without 0x80 a cursor block key never matches, and
    // with it no other key does.
    return ((mask & 0x80) != 0) == is_cursor_block_key(code);
}

// A 0 marks a free slot, which is why character 0 must arrive here as KEY_CODE_ZERO. With no free
// slot the key is not noted, and its release is then logged like any other.
void remember_trap_held(int32_t code) {
    for (int32_t& entry : keyboard.trap_held_keys)
        if (entry == 0) {
            entry = code;
            return;
        }
}

// Frees the first slot holding the code and tells on_key_up whether the release belongs to a press
// that a trap took.
bool forget_trap_held(int32_t code) {
    for (int32_t& entry : keyboard.trap_held_keys)
        if (entry == code) {
            entry = 0;
            return true;
        }
    return false;
}

// A character of a replacement string, typed as the keyboard would type it: Delete for
// 127, and with Ctrl held a control character is its letter again.
int32_t replacement_code(uint8_t character) {
    if (character == 127) return KEY_DELETE;
    // enter_key will use the Ctrl column, so the character must first become its letter. With Ctrl
    // held, 9 becomes 'i' (105), whose Ctrl column gives 9 again; left as 9 it would be read as
    // Ctrl+Tab and give an extended pair.
    if (ctrl_held() && character >= 1 && character <= 26)
        return character + (shift_held() ? 64 : 96);
    return character;
}

void feed_replacement(const rt_string* text) {
    // While this is set, key_taken_by_trap refuses every key, so a replacement that contains its
    // own trap key does not feed itself again. The handlers called below lock key_lock a second
    // time, which the recursive mutex allows.
    keyboard.feeding_replacement = true;
    for (int32_t i = 0; i < text->length; ++i) {
        const int32_t code = replacement_code(text->data[i]);
        on_key_down(code);
        on_key_up(code);
    }
    keyboard.feeding_replacement = false;
}

// Key traps: true when a record took the key (it then never reaches key_buffer).
bool key_taken_by_trap(int32_t code, int32_t raw_code) {
    if (keyboard.feeding_replacement) return false;
    for (key_event_record& record : trapped_keys.key_event_table) {
        const uint8_t state = record.state.load(std::memory_order_acquire);
        // A record in state 0 or without a handler is passed over, even when it has a replacement
        // string.
        if (state == 0 || record.handler == nullptr) continue;
        // A nonzero user_scan_code decides alone and the two key codes are then ignored. In the
        // code fields 0 means unused.
        const bool matches = record.user_scan_code != 0
                                 ? user_key_matches(record, code)
                                 : (record.key_code != 0 && record.key_code == code) ||
                                       (record.second_code != 0 && record.second_code == raw_code);
        if (!matches) continue;
        if (record.replacement != nullptr) {
            // The key is noted after the feeding, not before: a fed release of the same code would
            // otherwise use up the entry meant for the real release.
            feed_replacement(record.replacement);
            remember_trap_held(code);
            return true;
        }
        // State 1 counts each press, while any other nonzero state keeps a single pending event
        // however often the key comes.
        if (state == 1)
            record.pending.fetch_add(1, std::memory_order_acq_rel);
        else
            record.pending.store(1, std::memory_order_release);
        // Set after the record's own pending value, so that a thread which sees this flag with
        // acquire ordering also sees that value.
        process.event_pending.store(1, std::memory_order_release);
        remember_trap_held(code);
        // The first matching record ends the search, so the order of key_event_table decides
        // between two traps on one key.
        return true;
    }
    return false;
}

// Stores what the record's column gives: nothing, an extended pair or a character.
void store_translated(int32_t value, uint8_t scan_code) {
    if (value == 0) return;
    // A value with a nonzero high byte is an extended code and is stored with character 0.
    // Shift+Tab gives 15 * 256 = 3840 and is stored as (0, 15); Ctrl+A gives 1 and is stored as
    // (1, 30).
    if ((value & 0xFF00) != 0)
        key_buffer_put(0, uint8_t(value >> 8));
    else
        key_buffer_put(uint8_t(value), scan_code);
}

// The two flags tell whether Insert and Scroll Lock were already down before this press, which
// held_keys can no longer show once the press has been added.
void enter_key(int32_t code, bool insert_was_held, bool scroll_was_held) {
    int column = KEY_FIELD_PLAIN;
    // Later tests override earlier ones, so Alt wins over Ctrl and Ctrl over Shift: Ctrl+Alt+A
    // takes the Alt column.
    if (shift_held()) column = KEY_FIELD_SHIFT;
    if (ctrl_held()) column = KEY_FIELD_CTRL;
    if (alt_held()) column = KEY_FIELD_ALT;

    const int32_t value = code == KEY_CODE_ZERO ? 0 : code;
    if (value < 256) {
        const key_translation_record& record = key_translation[value];
        // A character that no key of the table types, such as 200, is stored as (200, 0) whatever
        // modifiers are held, and queues no scan byte.
        if (record[KEY_FIELD_SCAN] == 0) {
            key_buffer_put(uint8_t(value), 0);
            return;
        }
        // The scan byte is queued even when the column holds 0 and no pair is stored, as for
        // Ctrl+5.
        append_scan_byte(uint8_t(record[KEY_FIELD_SCAN]));
        store_translated(record[column], uint8_t(record[KEY_FIELD_SCAN]));
        return;
    }
    if (value < 65536) {
        const key_translation_record& record = key_translation[256 + (value >> 8)];
        // An extended code without a record of its own, such as 0x5400, is stored directly as (0,
        // 84).
        if (record[KEY_FIELD_PLAIN] == 0) {
            key_buffer_put(0, uint8_t(value >> 8));
            return;
        }
        // The record's scan code can differ from the code's high byte: 0x8500 finds record 389,
        // which queues 87 but stores (0, 133).
        append_scan_byte(uint8_t(record[KEY_FIELD_SCAN]));
        // Insert mode changes on the first press without Shift, Ctrl or Alt; auto-repeat arrives
        // with insert_was_held set and does not switch it back.
        if (value == 0x5200 && !insert_was_held && !shift_held() && !ctrl_held() && !alt_held()) {
            toggle_held(KEY_MARK_INSERT_MODE);
            update_bios_key_flags();
        }
        store_translated(record[column], uint8_t(record[KEY_FIELD_SCAN]));
        return;
    }
    // Codes above 65535 store no pair in key_buffer. They show up as a make code, where they have
    // one, and in the flag bytes.
    const uint8_t make_code = modifier_make_code(value);
    if (make_code != 0) append_scan_byte(make_code);
    if (value == KEY_SCROLL_LOCK && !scroll_was_held) toggle_held(KEY_MARK_SCROLL_LOCK_ON);
    update_bios_key_flags();
}

void store_flag_byte(uint32_t address, uint8_t value) {
    legacy_memory_store(address, value);
}

} // namespace

void on_key_down(int32_t code) {
    on_key_down(code, 0);
}

// Codes must not be negative, because enter_key indexes key_translation with them.
void on_key_down(int32_t code, int32_t native_code) {
    std::lock_guard<std::recursive_mutex> guard(keyboard.key_lock);
    const int32_t raw_code = code;
    // 0 means a free slot in trap_held_keys and has no negative form to mark a release in the hit
    // ring, so character 0 travels under another code.
    if (code == 0) code = KEY_CODE_ZERO;
    // Both must be read before add_held, or every press would look like an auto-repeat.
    const bool insert_was_held = held(0x5200);
    const bool scroll_was_held = held(KEY_SCROLL_LOCK);
    // Added before any decision, so the modifier tests below include this key, and is_key_held
    // also reports keys that a system key combination or a trap takes.
    add_held(code, native_code);

    const bool ctrl = ctrl_held();
    // The order of these branches is the priority: the system keys come before the traps, so no
    // trap can take them, and the exit combinations still work while the program is paused. With
    // exit_intercept set, the request becomes a bit in close_requests instead of an exit.
    if (code == KEY_BREAK || (ctrl && (code == KEY_SCROLL_LOCK || code == KEY_BREAK_ALT))) {
        if (process.exit_intercept != 0)
            process.close_requests.fetch_or(2);
        else
            process.exit_requested = 1;
    } else if (code == 0x3E00 && alt_held()) {
        if (process.exit_intercept != 0)
            process.close_requests.fetch_or(1);
        else
            process.exit_requested = 1;
    } else if (code == KEY_PAUSE || (ctrl && code == KEY_NUM_LOCK_ON)) {
        // Tested before the pause bit below, so an auto-repeated Pause press does not end the
        // pause it has just begun.
        keyboard.program_paused.fetch_or(1);
        process.event_pending.store(1, std::memory_order_release);
    } else if ((keyboard.program_paused.load() & 1) != 0) {
        keyboard.program_paused.fetch_and(uint8_t(~1u)); // this key only ends the pause
    } else if (code == 13 && alt_held() && presentation.full_screen_only_mode >= 0) {
        cycle_presentation();
    } else if (!key_taken_by_trap(code, raw_code)) {
        append_key_hit(code);
        enter_key(code, insert_was_held, scroll_was_held);
    }
    // Reached from every branch, so a press that stored nothing in key_buffer still counts as a
    // key press.
    keyboard.key_pressed.store(1, std::memory_order_release);
    notify_key_waiters();
}

void on_key_up(int32_t code) {
    std::lock_guard<std::recursive_mutex> guard(keyboard.key_lock);
    if (code == 0) code = KEY_CODE_ZERO;
    // Done before the trap check, so a trapped key does not stay held after its release.
    remove_held(code);
    // The program saw no press in the hit ring or the scan queue, so it gets no release there
    // either.
    if (forget_trap_held(code)) return;
    // The sign tells releases from presses: 97 down is logged as 97, its release as -97.
    append_key_hit(-int64_t(code));
    const int32_t value = code == KEY_CODE_ZERO ? 0 : code;
    if (value < 256) {
        const key_translation_record& record = key_translation[value];
        // A release byte is the scan code plus 128, so 'a' queues 30 when pressed and 158 when
        // released. Characters without a record queue nothing.
        if (record[KEY_FIELD_PLAIN] != 0) append_scan_byte(uint8_t(record[KEY_FIELD_SCAN] + 128));
    } else if (value < 65536) {
        const key_translation_record& record = key_translation[256 + (value >> 8)];
        if (record[KEY_FIELD_PLAIN] != 0) append_scan_byte(uint8_t(record[KEY_FIELD_SCAN] + 128));
        // Bit 7 of the second flag byte shows Insert being down, so it must be cleared on release;
        // the insert mode mark stays as it is.
        if (value == 0x5200) update_bios_key_flags();
    } else if (const uint8_t make_code = modifier_make_code(value); make_code != 0) {
        append_scan_byte(uint8_t(make_code + 128));
        update_bios_key_flags();
    }
}

bool is_key_held(int32_t code) {
    std::lock_guard<std::recursive_mutex> guard(keyboard.key_lock);
    return held_or_twin(code);
}

// Rebuilds all three bytes from held_keys instead of changing single bits, so it can be called at
// any time and as often as needed.
void update_bios_key_flags() {
    std::lock_guard<std::recursive_mutex> guard(keyboard.key_lock);
    const auto bit = [](bool on, int n) { return uint8_t(on ? 1u << n : 0u); };
    // This byte mixes keys that are down with toggles: Left Shift held while Caps Lock is on gives
    // 0x02 + 0x40 = 0x42.
    const uint8_t flags_1 = bit(held(KEY_RIGHT_SHIFT), 0) | bit(held(KEY_LEFT_SHIFT), 1) |
                            bit(ctrl_held(), 2) | bit(alt_held(), 3) |
                            bit(held(KEY_MARK_SCROLL_LOCK_ON), 4) | bit(held(KEY_NUM_LOCK_ON), 5) |
                            bit(held(KEY_CAPS_LOCK_ON), 6) | bit(held(KEY_MARK_INSERT_MODE), 7);
    const uint8_t flags_2 = bit(held(KEY_LEFT_CTRL), 0) | bit(held(KEY_LEFT_ALT), 1) |
                            bit(held(KEY_SYSRQ), 2) | bit(held(KEY_PAUSE), 3) |
                            bit(held(KEY_SCROLL_LOCK), 4) | bit(held(0x5200), 7);
    // Bit 4 is set in every store, whatever keys are held.
    const uint8_t flags_3 = bit(held(KEY_RIGHT_CTRL), 0) | bit(held(KEY_RIGHT_ALT), 1) | 0x10;
    store_flag_byte(BIOS_KEY_FLAGS_1, flags_1);
    store_flag_byte(BIOS_KEY_FLAGS_2, flags_2);
    store_flag_byte(BIOS_KEY_FLAGS_3, flags_3);
}

uint8_t scan_code_of(int32_t code) {
    // Codes this high have no translation record; modifier and lock keys take their make codes
    // instead.
    if (code > 65535) return modifier_make_code(code);
    const key_translation_record* record = record_of(code);
    return record != nullptr ? uint8_t((*record)[KEY_FIELD_SCAN]) : 0;
}

// ---- Modifiers and focus ----

void release_stale_modifiers(const platform_modifiers& system) {
    std::lock_guard<std::recursive_mutex> guard(keyboard.key_lock);
    // The system reports no left or right here, so when it holds neither Shift, both sides are
    // released.
    const struct {
        bool held_by_system;
        int32_t left, right;
    } modifier_keys[] = {{system.shift, KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT},
                         {system.ctrl, KEY_LEFT_CTRL, KEY_RIGHT_CTRL},
                         {system.alt, KEY_LEFT_ALT, KEY_RIGHT_ALT}};
    for (const auto& m : modifier_keys) {
        // This works in one direction: a modifier that the system holds but held_keys lacks is not
        // pressed here. sync_modifiers_with_system does both.
        if (m.held_by_system) continue;
        if (held(m.left)) on_key_up(m.left);
        if (held(m.right)) on_key_up(m.right);
    }
}

void release_held_keys() {
    std::lock_guard<std::recursive_mutex> guard(keyboard.key_lock);
    // Copied first: each release changes the list.
    std::vector<int32_t> codes;
    // Toggles and marks stay, because they are states that outlast any key press.
    for (const held_key& key : keyboard.held_keys)
        if (key.code != KEY_CAPS_LOCK_ON && key.code != KEY_NUM_LOCK_ON &&
            key.code != KEY_MARK_SCROLL_LOCK_ON && key.code != KEY_MARK_INSERT_MODE)
            codes.push_back(key.code);
    for (const int32_t code : codes)
        on_key_up(code);
}

namespace {

// The modifiers as the system holds them now, left and right apart.
void follow_system_modifiers(const platform_keyboard_state& now) {
    const struct {
        bool held_by_system;
        int32_t code;
    } keys[] = {{now.left_shift_held, KEY_LEFT_SHIFT}, {now.right_shift_held, KEY_RIGHT_SHIFT},
                {now.left_ctrl_held, KEY_LEFT_CTRL},   {now.right_ctrl_held, KEY_RIGHT_CTRL},
                {now.left_alt_held, KEY_LEFT_ALT},     {now.right_alt_held, KEY_RIGHT_ALT}};
    for (const auto& key : keys) {
        // A modifier on which both sides agree is left alone, so no second press or release is
        // logged for it.
        if (key.held_by_system == held(key.code)) continue;
        // Goes through the full handler, so a modifier found held can meet a trap or end a pause
        // just as a real press would.
        if (key.held_by_system)
            on_key_down(key.code, key.code - 100000);
        else
            on_key_up(key.code);
    }
}

} // namespace

void sync_modifiers_with_system() {
    // Read before key_lock is taken, so the key handlers need not wait for the platform call.
    const platform_keyboard_state now = platform_read_keyboard();
    std::lock_guard<std::recursive_mutex> guard(keyboard.key_lock);
    follow_system_modifiers(now);
}

// ---- Lock keys and start-up ----

void sync_lock_keys() {
    const platform_keyboard_state now = platform_read_keyboard();
    std::lock_guard<std::recursive_mutex> guard(keyboard.key_lock);
    // A lock key can act as a system key with Ctrl (Num Lock as Pause): only the modifiers
    // the system holds right now count, not one released while another window had the
    // keyboard.
    release_stale_modifiers({now.left_shift_held || now.right_shift_held,
                             now.left_ctrl_held || now.right_ctrl_held,
                             now.left_alt_held || now.right_alt_held});
    // Scroll Lock is not followed here: X drives no Scroll Lock indicator, so its state
    // is toggled by the Scroll Lock key's own presses (see on_key_down).
    const struct {
        bool on;
        int32_t code;
    } locks[] = {{now.caps_lock_on, KEY_CAPS_LOCK_ON}, {now.num_lock_on, KEY_NUM_LOCK_ON}};
    for (const auto& lock : locks) {
        // For these two codes held_keys records the toggle and not the key, so turning a lock on
        // is passed on as a press and turning it off as a release.
        if (lock.on == held(lock.code)) continue;
        if (held(lock.code))
            on_key_up(lock.code);
        else
            on_key_down(lock.code, lock.code - 100000);
        // Needed although the handlers usually write the flag bytes: a press that is taken as
        // Pause or by a trap never reaches enter_key, yet the toggle in held_keys has changed.
        update_bios_key_flags();
    }
}

void reset_keyboard() {
    std::lock_guard<std::recursive_mutex> guard(keyboard.key_lock);
    keyboard.program_paused = 0;
    keyboard.key_pressed = 0;
    // This also forgets the lock toggles and the insert mode and Scroll Lock marks;
    // init_keyboard_state reads the locks back from the system.
    keyboard.held_keys.clear();
    std::fill(std::begin(keyboard.key_hit_ring), std::end(keyboard.key_hit_ring), 0);
    keyboard.key_hit_head = keyboard.key_hit_tail = 0;
    std::fill(std::begin(keyboard.scan_code_queue), std::end(keyboard.scan_code_queue), 0);
    keyboard.scan_queue_count = 0;
    // The value read_keyboard_port returns until a first scan byte is queued.
    keyboard.last_port_byte = 129;
    std::fill(std::begin(keyboard.trap_held_keys), std::end(keyboard.trap_held_keys), 0);
    keyboard.feeding_replacement = false;
    keyboard.pressed_keys.fill({});
    key_buffer_clear();
    // Must follow the clearing of held_keys, from which the bytes are computed.
    update_bios_key_flags();
}

void init_keyboard_state() {
    std::lock_guard<std::recursive_mutex> guard(keyboard.key_lock);
    // Comes first, as it would wipe any state seeded before it.
    reset_keyboard();
    const platform_keyboard_state now = platform_read_keyboard();
    // Entered directly, since this mark is a state without a press of its own and should leave no
    // scan byte or hit ring entry.
    if (now.scroll_lock_on) add_held(KEY_MARK_SCROLL_LOCK_ON, 0);
    const struct {
        bool pressed;
        int32_t code;
    } seeds[] = {{now.scroll_lock_key_held, KEY_SCROLL_LOCK}, {now.left_shift_held, KEY_LEFT_SHIFT},
                 {now.right_shift_held, KEY_RIGHT_SHIFT},     {now.left_ctrl_held, KEY_LEFT_CTRL},
                 {now.right_ctrl_held, KEY_RIGHT_CTRL},       {now.left_alt_held, KEY_LEFT_ALT},
                 {now.right_alt_held, KEY_RIGHT_ALT},         {now.caps_lock_on, KEY_CAPS_LOCK_ON},
                 {now.num_lock_on, KEY_NUM_LOCK_ON}};
    // These are handled as real presses, so they can leave entries behind: Caps Lock being on can
    // queue make code 58.
    for (const auto& seed : seeds)
        if (seed.pressed) on_key_down(seed.code, seed.code - 100000);
    update_bios_key_flags();
}

// ---- Secondary records ----

int64_t key_hit_ring_last() {
    std::lock_guard<std::recursive_mutex> guard(keyboard.key_lock);
    if (keyboard.key_hit_head == keyboard.key_hit_tail) return 0;
    // The tail is the next free slot, so the newest entry lies one before it. Adding the size
    // first keeps the index from going negative: tail 0 gives 8191.
    return keyboard
        .key_hit_ring[(keyboard.key_hit_tail + KEY_HIT_RING_SIZE - 1) % KEY_HIT_RING_SIZE];
}

int scan_code_queue_count() {
    std::lock_guard<std::recursive_mutex> guard(keyboard.key_lock);
    return keyboard.scan_queue_count;
}

// Never waits. With 30 and 158 queued, three calls return 30, 158 and 158 again.
uint8_t read_keyboard_port() {
    std::lock_guard<std::recursive_mutex> guard(keyboard.key_lock);
    if (keyboard.scan_queue_count > 0) {
        keyboard.last_port_byte = keyboard.scan_code_queue[0];
        std::copy(keyboard.scan_code_queue + 1,
                  keyboard.scan_code_queue + keyboard.scan_queue_count, keyboard.scan_code_queue);
        --keyboard.scan_queue_count;
    }
    return keyboard.last_port_byte;
}
