// Process entry, the three worker threads, the shared flags they poll, and the single
// way the process ends (exit_path).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct rt_string;

// ---- Shared flags: one writer each, polled with short sleeps by the others. ----
extern std::atomic<int> event_pending;        // program body must call statement_hook
extern std::atomic<uint8_t> stop_requested;   // set by exit_path only
extern std::atomic<uint8_t> exit_requested;   // display thread takes exit_path next pass
extern std::atomic<int> close_requests;       // bit 0 window close, bit 1 break keys
extern std::atomic<int> exit_intercept;       // never set by this system
extern std::atomic<int> threads_finished;     // bit 0 program parked, bit 1 timer ended
extern std::atomic<int> window_created;
extern std::atomic<int> display_thread_running;
extern std::atomic<int> timer_pause;          // 0 running, 1 pause asked, 2 paused
extern int exit_code;                          // always 0

// ---- Time base ----
int ms_clock();               // ms since process start, signed 32-bit
extern int clock_at_start;    // ms_clock() at the start-up second boundary
extern int day_ms_at_start;   // local time of day at that boundary, in ms

// ---- Key-event table (trappable keys) ----
using key_trap_handler = void (*)();
struct key_event_record {
    key_trap_handler handler = nullptr;  // null = no handler
    uint64_t handler_data = 0;
    std::atomic<uint8_t> state{0};    // 0 off, 1 on, 2 stopped
    std::atomic<uint8_t> pending{0};  // presses waiting for dispatch
    int key_code = 0;
    int second_code = 0;
    uint8_t user_scan_code = 0;
    uint8_t user_modifiers = 0;
    rt_string* replacement = nullptr;
};
constexpr int KEY_EVENT_COUNT = 32;
extern key_event_record key_event_table[KEY_EVENT_COUNT];

// ---- Timer-event table (the drill registers no timer handler) ----
struct timer_event_record {
    uint8_t in_use = 0;
    int handler = 0;
    uint8_t state = 0;
    uint8_t pending = 0;
    double interval = 0.0;
    double last_time = 0.0;
};
extern std::vector<timer_event_record> timer_event_table;

// ---- Input devices ----
struct device_record {
    int in_use = 0;
    int kind = 0;  // 2 keyboard, 3 mouse
    std::string description;
    int buttons = 0;
    int axes = 0;
    int wheels = 0;
    int state_size = 0;
    std::vector<uint8_t> state[2];
    std::string name;
};
constexpr int DEVICE_TABLE_SIZE = 1001;
extern std::vector<device_record> device_table;
extern int device_count;

// ---- Strings kept for queries (not used by the drill) ----
extern std::string command_line;
extern std::string launch_directory;
extern std::string program_directory;
extern int program_argc;
extern char** program_argv;

// The routine run on program_thread; main() sets it to the drill, test programs to theirs.
extern void (*program_body)();
// Title of the window when it is created ("Untitled" unless the program set one).
extern std::string window_title;

// ---- Interfaces ----
int runtime_main(int argc, char** argv);
[[noreturn]] void end_program();
[[noreturn]] void park_program_thread();
void window_close_hook();
[[noreturn]] void exit_path();

// Start-up pieces, also used by headless tests to build the same runtime state without
// threads or a window: steps 1-17 of the start-up order.
void build_runtime_state(int argc, char** argv);
// Thread bodies.
void program_thread_entry();
void timer_thread_entry();
