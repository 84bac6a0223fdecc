// The timer-event table and the input-device table (the drill uses neither: no timer has
// a handler, no device is read), as start-up leaves them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct timer_event_record {
    uint8_t in_use = 0;
    int handler = 0;
    uint8_t state = 0;
    uint8_t pending = 0;
    double interval = 0.0;
    double last_time = 0.0;
};

struct device_record {
    int in_use = 0;
    int kind = 0; // 2 keyboard, 3 mouse
    std::string description;
    int buttons = 0;
    int axes = 0;
    int wheels = 0;
    int state_size = 0;
    std::vector<uint8_t> state[2];
    std::string name;
};
constexpr int DEVICE_TABLE_SIZE = 1001;

struct events_record {
    std::vector<timer_event_record> timer_event_table;
    std::vector<device_record> device_table;
    int device_count = 0;
};
extern events_record events;

// Both tables empty (start-up then fills them).
void reset_events();

// The one timer record of start-up (in use, no handler).
void reset_timer_table();
// The keyboard and mouse in slots 1 and 2.
void reset_device_table();
