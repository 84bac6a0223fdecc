// Process services in the browser: no executable path, no floating-point traps, and the
// end of the program told to the page.
#include "platform/web/web_backend.h"

#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

// Wall-clock milliseconds when start-up asked for the executable's path: the last thing it
// does before it waits for the next second. The benchmark tells that wait from the
// loading time with it.
std::atomic<double> start_up_wall_ms{0};

} // namespace

std::string platform_executable_path() {
    start_up_wall_ms = double(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count());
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

extern "C" {

// Where the heap ends (bytes from the start of memory): the program's memory in use, with
// its thread stacks, as far as it ever reached. The memory is fixed in size, so this is
// what the benchmark shows against it.
EMSCRIPTEN_KEEPALIVE uint32_t web_memory_high_water() {
    return uint32_t(reinterpret_cast<uintptr_t>(sbrk(0)));
}

// See start_up_wall_ms; 0 before start-up got there.
EMSCRIPTEN_KEEPALIVE double web_start_up_wall_ms() {
    return start_up_wall_ms.load();
}
}
