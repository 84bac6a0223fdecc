// Process entry, the three worker threads, the shared flags they poll, and the single
// way the process ends (exit_path).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct rt_string;

// ---- Shared flags: one writer each, polled with short sleeps by the others. ----
extern std::atomic<int> event_pending;      // program body must call statement_hook
extern std::atomic<uint8_t> stop_requested; // set by exit_path only
extern std::atomic<uint8_t> exit_requested; // display thread takes exit_path next pass
extern std::atomic<int> close_requests;     // bit 0 window close, bit 1 break keys
extern std::atomic<int> exit_intercept;     // never set by this system
extern std::atomic<int> threads_finished;   // bit 0 program parked, bit 1 timer ended
extern std::atomic<int> window_created;
extern std::atomic<int> display_thread_running;
extern std::atomic<int> timer_pause; // 0 running, 1 pause asked, 2 paused
extern int exit_code;                // always 0

// ---- Time base ----
int ms_clock();             // ms since process start, signed 32-bit
extern int clock_at_start;  // ms_clock() at the start-up second boundary
extern int day_ms_at_start; // local time of day at that boundary, in ms

// ---- Key-event table (trappable keys) ----
using key_trap_handler = void (*)();
struct key_event_record {
    std::atomic<key_trap_handler> handler{nullptr}; // null = no handler; set by the program
    uint64_t handler_data = 0;
    std::atomic<uint8_t> state{0};   // 0 off, 1 on, 2 stopped
    std::atomic<uint8_t> pending{0}; // presses waiting for dispatch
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

// Set on the main thread when the GL driver offers framebuffer objects.
extern int framebuffer_objects_available;

// Ends the process with `status` from any thread: flushes the standard streams and runs
// the quick-exit handlers, but no static destructors, since the other threads may still be
// using the runtime's tables (and the GL driver) at that moment.
[[noreturn]] void end_process(int status);

// ---- Pure pieces of start-up, exposed for tests ----
// Arguments 1..argc-1 joined by single spaces, without quoting; empty with fewer than two.
std::string join_command_line(int argc, char* const* argv);
// The directory part of an executable path: cut at the last "/" or "\\", or just after the
// last ":" (a drive letter); a path with none of them is returned whole.
std::string directory_of_executable(const std::string& path);
// Time base on a wall-clock second boundary. `wall_seconds` returns -1 when the wall
// clock is unavailable; `local_day_ms` returns the local time of day in ms for a wall-clock
// second, or -1 when local time is unavailable.
struct time_base_sources {
    long long (*wall_seconds)() = nullptr;
    int (*clock_ms)() = nullptr;
    int (*local_day_ms)(long long wall_second) = nullptr;
    void (*wait_a_moment)() = nullptr; // between two readings of the wall clock; may be null
};
struct time_base_result {
    int clock_at_start = 0;
    int day_ms_at_start = 0;
};
time_base_result establish_time_base(const time_base_sources& sources);
// The three start-up tables (key events and timer events; input devices).
void init_event_tables();
void init_device_table();
// Arguments, directories and command_line.
void init_launch_environment(int argc, char** argv);
// Waits for the next wall-clock second and sets clock_at_start and day_ms_at_start.
void init_time_base();
// True at start-up. Test programs that build the runtime state in many short processes may
// clear it to skip the wait of up to a second; the base then lies within the current second.
extern bool start_up_waits_for_second;
