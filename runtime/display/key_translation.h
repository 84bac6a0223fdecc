// The key translation table: what each key gives plainly and with Shift, Ctrl and Alt.
#pragma once

#include <array>
#include <cstdint>

// 536 records of ten values, by character or 256 + scan code.
constexpr int KEY_TRANSLATION_RECORDS = 536;
enum key_translation_field : int {
    KEY_FIELD_BASE = 0,
    KEY_FIELD_SCAN = 1,
    KEY_FIELD_PLAIN = 2,
    KEY_FIELD_SHIFT = 3,
    KEY_FIELD_CTRL = 4,
    KEY_FIELD_ALT = 5,
};
using key_translation_record = std::array<int32_t, 10>;
extern const std::array<key_translation_record, KEY_TRANSLATION_RECORDS> key_translation;
