#include "runtime/display/window.h"

#include "runtime/core/startup.h"

#include <GL/freeglut.h>

#include <chrono>
#include <thread>

void install_window_event_hooks() {}

void run_window_event_loop() {
    for (;;) {
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
