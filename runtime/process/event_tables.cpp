// The timer-event table and the input-device table as start-up leaves them.
#include "runtime/process/event_tables.h"

events_record events;

namespace {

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

// Leaves both vectors empty, so slots 0, 1 and 2 must not be indexed again until the two table
// resets below have run.
void reset_events() {
    events.timer_event_table.clear();
    events.device_table.clear();
    events.device_count = 0;
}

// Replaces whatever the table held with a single record at index 0; everything in it but in_use
// keeps its default.
void reset_timer_table() {
    events.timer_event_table.assign(1, timer_event_record{});
    events.timer_event_table[0].in_use = 1;
}

// Rebuilds all slots, so references into the old table go stale; slot 0 and those from 3 up stay
// not in use.
void reset_device_table() {
    events.device_table.assign(DEVICE_TABLE_SIZE, device_record{});
    for (const device_kind& kind : start_up_devices) {
        device_record& device = events.device_table[kind.slot];
        device.in_use = 1;
        device.kind = kind.kind;
        device.description = kind.description;
        device.buttons = kind.buttons;
        device.axes = kind.axes;
        device.wheels = kind.wheels;
        // Snapshot size: four bytes per axis and wheel, one per button, in whole 8-byte units.
        device.state_size = (kind.axes * 4 + kind.wheels * 4 + kind.buttons + 15) / 8 * 8;
        // Two zeroed snapshots of equal size: 520 bytes for the keyboard (512 + 15 = 527, cut to a
        // multiple of 8), 32 for the mouse (8 + 12 + 3 + 15 = 38).
        device.state[0].assign(device.state_size, 0);
        device.state[1].assign(device.state_size, 0);
        device.name = kind.name;
    }
    events.device_count = 2;
}
