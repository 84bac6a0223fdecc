// The shared flags, tables and strings of the runtime spine. Everything lives until the
// process exits; there is no tear-down.
#include "runtime/core/startup.h"

std::atomic<int> event_pending{0};
std::atomic<uint8_t> stop_requested{0};
std::atomic<uint8_t> exit_requested{0};
std::atomic<int> close_requests{0};
std::atomic<int> exit_intercept{0};
std::atomic<int> threads_finished{0};
std::atomic<int> window_created{0};
std::atomic<int> display_thread_running{0};
std::atomic<int> timer_pause{0};
int exit_code = 0;

int clock_at_start = 0;
int day_ms_at_start = 0;

key_event_record key_event_table[KEY_EVENT_COUNT];
std::vector<timer_event_record> timer_event_table;
std::vector<device_record> device_table;
int device_count = 0;

std::string command_line;
std::string launch_directory;
std::string program_directory;
int program_argc = 0;
char** program_argv = nullptr;

void (*program_body)() = nullptr;
std::string window_title;
int framebuffer_objects_available = 0;
