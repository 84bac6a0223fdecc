// Process services in the browser: no executable path, no floating-point traps, and the
// end of the program told to the page.
#include "platform/web/web_backend.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <cstdio>

std::string platform_executable_path() {
    return std::string();
}

// WebAssembly has no floating-point traps (1.0 / 0.0 is infinity): the runtime checks its
// divisions itself.
void platform_trap_division_by_zero(void (*)()) {}

// The page shows its end view, then every thread of the program is stopped: the workers
// are ended by the runtime library's own shutdown step (PThread.terminateAllThreads, the
// step exit() takes), without exit()'s static destructors or its exception on the page.
// The calling thread waits to be stopped with the others.
void platform_exit_process(int status) {
    std::fflush(nullptr);
    if (!web_program_ended.exchange(true)) {
        web_wake_window_thread();
        MAIN_THREAD_ASYNC_EM_ASM(
            {
                Module.bridge.ended($0);
                PThread.terminateAllThreads();
            },
            status);
    }
    int32_t never = 0;
    for (;;)
        emscripten_futex_wait(&never, 0, 1e9);
}
