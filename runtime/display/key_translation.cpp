// The key translation table: what each key gives plainly and with Shift, Ctrl and Alt,
// for a US keyboard. Built at compile time into read-only data.
#include "runtime/display/key_translation.h"

#include <array>

namespace {

using record_table = std::array<key_translation_record, KEY_TRANSLATION_RECORDS>;

constexpr int32_t extended(int32_t scan) {
    return scan * 256;
}

constexpr void set_record(record_table& t, int index, int32_t base, int32_t scan, int32_t plain,
                          int32_t shift, int32_t ctrl, int32_t alt) {
    t[index] = {base, scan, plain, shift, ctrl, alt, 0, 0, 0, 0};
}

// Ctrl column of a printable key on a US keyboard.
constexpr int32_t ctrl_value(char unshifted) {
    if (unshifted >= 'a' && unshifted <= 'z') return unshifted - 'a' + 1;
    switch (unshifted) {
    case '[':
        return 27;
    case '\\':
        return 28;
    case ']':
        return 29;
    case '6':
        return 30;
    case '-':
        return 31;
    case '2':
        return extended(3);
    default:
        return 0;
    }
}

// One physical key: both of its characters share its scan code, Ctrl and Alt values.
constexpr void set_key(record_table& t, char unshifted, char shifted, int32_t scan, int32_t alt) {
    const int32_t ctrl = ctrl_value(unshifted);
    const auto u = static_cast<uint8_t>(unshifted);
    const auto s = static_cast<uint8_t>(shifted);
    set_record(t, u, u, scan, u, u, ctrl, alt);
    set_record(t, s, u, scan, s, s, ctrl, alt);
}

constexpr record_table make_table() {
    record_table t{};
    // Number row: Alt gives (0, 120) ... (0, 131).
    const char number_row[] = "1234567890-=";
    const char number_row_shifted[] = "!@#$%^&*()_+";
    for (int i = 0; i < 12; ++i)
        set_key(t, number_row[i], number_row_shifted[i], 2 + i, extended(120 + i));
    // Letter rows: Alt gives (0, scan code).
    struct row {
        const char* plain;
        const char* shifted;
        int32_t first_scan;
    };
    const row rows[] = {{"qwertyuiop[]", "QWERTYUIOP{}", 16},
                        {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
                        {"\\", "|", 43},
                        {"zxcvbnm,./", "ZXCVBNM<>?", 44}};
    for (const row& r : rows)
        for (int i = 0; r.plain[i] != 0; ++i)
            set_key(t, r.plain[i], r.shifted[i], r.first_scan + i, extended(r.first_scan + i));

    set_record(t, 8, 8, 14, 8, 8, 127, extended(14));           // Backspace
    set_record(t, 9, 9, 15, 9, extended(15), extended(148), 0); // Tab
    set_record(t, 13, 13, 28, 13, 13, 10, 0);                   // Enter
    set_record(t, 27, 27, 1, 27, 27, 27, 0);                    // Esc
    set_record(t, 32, 32, 57, 32, 32, 32, 0);                   // Space

    // Extended keys, at 256 + scan code (F11 and F12 at 256 + their key codes).
    for (int i = 0; i < 10; ++i)
        set_record(t, 256 + 59 + i, 0, 59 + i, extended(59 + i), extended(84 + i), extended(94 + i),
                   extended(104 + i));
    set_record(t, 256 + 133, 0, 87, extended(133), extended(133), extended(137), extended(139));
    set_record(t, 256 + 134, 0, 88, extended(134), extended(134), extended(138), extended(140));
    struct cursor_key {
        int32_t scan, ctrl, alt;
    };
    const cursor_key cursor_keys[] = {
        {71, 119, 151}, {72, 141, 152}, {73, 132, 153}, {75, 115, 155}, {77, 116, 157},
        {79, 117, 159}, {80, 145, 160}, {81, 118, 161}, {82, 146, 162}, {83, 147, 163}};
    for (const cursor_key& k : cursor_keys)
        set_record(t, 256 + k.scan, 0, k.scan, extended(k.scan), extended(k.scan), extended(k.ctrl),
                   extended(k.alt));
    return t;
}

} // namespace

constinit const record_table key_translation = make_table();

static_assert(make_table()['A'][KEY_FIELD_BASE] == 'a' && make_table()['A'][KEY_FIELD_CTRL] == 1);
static_assert(make_table()['+'][KEY_FIELD_SCAN] == 13);
static_assert(make_table()['+'][KEY_FIELD_ALT] == extended(131));
static_assert(make_table()['@'][KEY_FIELD_CTRL] == extended(3));
static_assert(make_table()[256 + 134][KEY_FIELD_ALT] == extended(140));
