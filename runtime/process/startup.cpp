// Process entry: builds the runtime state in its fixed order, starts the worker threads,
// opens the window and hands the main thread to the window's event loop.
#include "runtime/process/startup.h"
#include "runtime/process/display_thread.h"
#include "runtime/process/exit_path.h"
#include "runtime/process/launch_environment.h"
#include "runtime/process/program_thread.h"
#include "runtime/process/timer_thread.h"

#include "platform/platform.h"
#include "runtime/core/error_record.h"
#include "runtime/core/legacy_memory.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/random_time.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/time_base.h"
#include "runtime/core/variables.h"
#include "runtime/display/frame_builder.h"
#include "runtime/display/gestures.h"
#include "runtime/display/key_events.h"
#include "runtime/display/keyboard.h"
#include "runtime/display/presentation.h"
#include "runtime/errors/key_traps.h"
#include "runtime/printer/print_queue.h"
#include "runtime/printer/printer.h"
#include "runtime/process/command_line.h"
#include "runtime/process/data_folder.h"
#include "runtime/process/event_tables.h"
#include "runtime/process/host_hints.h"
#include "runtime/process/kept_pages.h"
#include "runtime/process/records.h"
#include "runtime/process/seed_prompt.h"
#include "runtime/screen/font.h"
#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"
#include "runtime/screen/screen_tables.h"

#include <cstring>
#include <thread>

namespace {

// The cell at the top of the data block that stands for every array not yet allocated.
constexpr uint32_t UNALLOCATED_ARRAY_CELL = 65536 - 8;

void init_legacy_memory() {
    reset_memory();
    strings.block_top = UNALLOCATED_ARRAY_CELL;
    std::memset(data_block_base() + UNALLOCATED_ARRAY_CELL, 0, 8);
}

platform_window_handlers window_handlers() {
    platform_window_handlers handlers;
    handlers.draw = draw_window;
    handlers.resized = window_resized;
    handlers.exposed = window_exposed;
    handlers.key = handle_key_event;
    handlers.pointer = handle_pointer_event;
    handlers.focus_changed = handle_focus_change;
    handlers.close_requested = window_close_hook;
    handlers.leaving = host_leaving;
    return handlers;
}

} // namespace

namespace {

// Every record that start-up builds: all but `launch`.
void reset_state_records() {
    reset_process_flags();
    reset_memory();
    reset_error_record();
    reset_key_traps();
    reset_frame_builder();
    reset_frame_handshake();
    reset_screen();
    reset_screen_tables();
    reset_presentation();
    reset_printer();
    reset_keyboard();
    reset_string_storage();
    reset_gestures();
    reset_data_folder();
    reset_print_jobs();
    reset_variables();
    reset_random_numbers();
    reset_clocks();
    reset_events();
}

} // namespace

void reset_runtime_records() {
    reset_launch_record();
    reset_state_records();
}

void build_runtime_state(int argc, char** argv) {
    reset_state_records();
    reset_timer_table();
    init_font_metrics();
    init_image_table();
    init_scratch_arena();
    init_legacy_memory();
    init_string_storage();
    init_launch_environment(argc, argv);
    init_time_base(launch.start_up_waits_for_second);
    init_keyboard_state();
    init_palettes();
    init_glyph_tables();
    set_screen_mode(0, 0, 0, 0, 0, 1);
    screen.screen_untouched = 1;
    reset_device_table();
    install_printer_output();
    random_numbers.ask_seed = ask_seed_from_user;
}

int runtime_main(int argc, char** argv) {
    build_runtime_state(argc, argv);
    // --help and --version end here; a mistyped option is said and the program goes on.
    apply_command_line();
    // The program keeps its records and a copy of each printed page in the data folder.
    init_data_folder();
    start_keeping_printed_pages();

    // The threads run for the life of the process; it ends through exit_path. The display
    // thread is counted on before the program's first statement runs: a screen mode set at
    // once must wait for the frame builder's answer, or the builder, starting a moment
    // later, reads the page while the mode change is still filling it in.
    frame_handshake.display_thread_running = 1;
    std::thread(program_thread_entry).detach();
    std::thread(timer_thread_entry).detach();
    std::thread(display_thread_entry).detach();

    platform_window_setup setup;
    setup.width = 640;
    setup.height = 400;
    setup.title = launch.window_title.empty() ? "Untitled" : launch.window_title;
    setup.frame_period_ms = int32_t(1000.0 / presentation.display_rate);
    setup.window_class = launch.window_class;
    if (platform_window_open(setup, window_handlers()) == platform_window_status::no_display_mode)
        platform_exit_process(1);
    set_screen_scaling(platform_window_screen_scaling());
    process.window_created = 1;
    // A finished frame wakes the window at once instead of at its next period.
    frames.frame_ready_hook = platform_window_frame_ready;
    platform_window_run();
    return 0;
}
