// The trappable-key table, the timer-event table and the input-device table as start-up
// leaves them.
#include "runtime/core/startup.h"

namespace {

struct key_codes {
    int index;
    int key_code;
    int second_code;
};

// F1..F10, the four arrows (second code: the keypad digit of the same direction), F11, F12.
constexpr key_codes trappable_keys[] = {
    {1, 0x3B00, 0},       {2, 0x3C00, 0},       {3, 0x3D00, 0},       {4, 0x3E00, 0},
    {5, 0x3F00, 0},       {6, 0x4000, 0},       {7, 0x4100, 0},       {8, 0x4200, 0},
    {9, 0x4300, 0},       {10, 0x4400, 0},      {11, 0x4800, 100264}, {12, 0x4B00, 100260},
    {13, 0x4D00, 100262}, {14, 0x5000, 100258}, {30, 0x8500, 0},      {31, 0x8600, 0},
};

struct device_kind {
    int slot;
    int kind;
    const char* description;
    int buttons;
    int axes;
    int wheels;
    const char* name;
};

constexpr device_kind start_up_devices[] = {
    {1, 2, "[KEYBOARD][BUTTON]", 512, 0, 0, "Keyboard"},
    {2, 3, "[MOUSE][BUTTON][AXIS][WHEEL]", 3, 2, 3, "Mouse"},
};

} // namespace

void init_event_tables() {
    for (key_event_record& record : key_event_table) {
        record.handler = nullptr;
        record.handler_data = 0;
        record.state = 0;
        record.pending = 0;
        record.key_code = 0;
        record.second_code = 0;
        record.user_scan_code = 0;
        record.user_modifiers = 0;
        record.replacement = nullptr;
    }
    for (const key_codes& codes : trappable_keys) {
        key_event_table[codes.index].key_code = codes.key_code;
        key_event_table[codes.index].second_code = codes.second_code;
    }
    timer_event_table.assign(1, timer_event_record{});
    timer_event_table[0].in_use = 1;
}

void init_device_table() {
    device_table.assign(DEVICE_TABLE_SIZE, device_record{});
    for (const device_kind& kind : start_up_devices) {
        device_record& device = device_table[kind.slot];
        device.in_use = 1;
        device.kind = kind.kind;
        device.description = kind.description;
        device.buttons = kind.buttons;
        device.axes = kind.axes;
        device.wheels = kind.wheels;
        // Snapshot size: four bytes per axis and wheel, one per button, in whole 8-byte units.
        device.state_size = (kind.axes * 4 + kind.wheels * 4 + kind.buttons + 15) / 8 * 8;
        device.state[0].assign(device.state_size, 0);
        device.state[1].assign(device.state_size, 0);
        device.name = kind.name;
    }
    device_count = 2;
}
