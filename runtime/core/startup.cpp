// Process entry: builds the runtime state in its fixed order, starts the worker threads,
// opens the window and hands the main thread to the window's event loop.
#include "runtime/core/startup.h"

#include "platform/platform.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/variables.h"
#include "runtime/display/frame_builder.h"
#include "runtime/display/keyboard.h"
#include "runtime/display/legacy_memory.h"
#include "runtime/display/window.h"
#include "runtime/screen/font.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_statements.h"

#include <GL/glew.h>
// GLEW must come before the window library's GL headers.
#include <GL/freeglut.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The cell at the top of the data block that stands for every array not yet allocated.
constexpr uint32_t UNALLOCATED_ARRAY_CELL = 65536 - 8;

void init_legacy_memory() {
    std::memset(legacy_memory, 0, sizeof legacy_memory);
    block_top = UNALLOCATED_ARRAY_CELL;
    std::memset(data_block_base() + UNALLOCATED_ARRAY_CELL, 0, 8);
}

} // namespace

void build_runtime_state(int argc, char** argv) {
    reset_frame_slots();
    init_event_tables();
    init_font_metrics();
    init_image_table();
    init_scratch_arena();
    init_legacy_memory();
    init_string_storage();
    init_launch_environment(argc, argv);
    init_time_base();
    init_keyboard_state();
    init_palettes();
    init_glyph_tables();
    set_screen_mode(0, 0, 0, 0, 0, 1);
    screen_untouched = 1;
    init_device_table();
}

[[noreturn]] void end_process(int status) {
    std::fflush(nullptr);
    std::quick_exit(status);
}

int runtime_main(int argc, char** argv) {
    build_runtime_state(argc, argv);

    // The threads run for the life of the process; it ends through exit_path.
    std::thread(program_thread_entry).detach();
    std::thread(timer_thread_entry).detach();
    display_thread_running = 1;
    std::thread(display_thread_entry).detach();

    // The window library removes the options it knows from the vector it is given; the
    // program keeps its arguments exactly as received.
    std::vector<char*> window_argv(argv, argv + argc);
    window_argv.push_back(nullptr);
    int window_argc = argc;
    glutInit(&window_argc, window_argv.data());
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    glutInitWindowSize(640, 400);
    if (glutGet(GLUT_DISPLAY_MODE_POSSIBLE) == 0) end_process(1);

    glutCreateWindow(window_title.empty() ? "Untitled" : window_title.c_str());
    window_created = 1;

    GLenum glew_status = glewInit();
    if (glew_status != GLEW_OK) {
        platform.message_box("Alert",
                             reinterpret_cast<const char*>(glewGetErrorString(glew_status)),
                             MESSAGE_BOX_OK);
    }
    if (glewIsSupported("GL_EXT_framebuffer_object")) framebuffer_objects_available = 1;

    glutDisplayFunc(display_callback);
    glutTimerFunc(8, timer_callback, 0);
    glutKeyboardFunc(keyboard_callback);
    glutKeyboardUpFunc(keyboard_up_callback);
    glutSpecialFunc(special_callback);
    glutSpecialUpFunc(special_up_callback);
    glutMouseFunc(mouse_callback);
    glutMotionFunc(motion_callback);
    glutPassiveMotionFunc(passive_motion_callback);
    glutReshapeFunc(reshape_callback);
    glutMouseWheelFunc(mouse_wheel_callback);

    install_window_event_hooks();
    run_window_event_loop();
}
