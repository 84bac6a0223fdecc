// A floating-point division by zero on the thread that asked raises the program's handler;
// a fault on another thread is a defect of the runtime and takes its default course.
#include "platform/platform.h"

#include <atomic>
#include <cfenv>
#include <csignal>
#include <pthread.h>

namespace {

std::atomic<pthread_t> trapped_thread{};
std::atomic<bool> trapped_thread_set{false};
std::atomic<void (*)()> division_handler{nullptr};

void on_floating_point_exception(int signal_number, siginfo_t*, void*) {
    void (*handler)() = division_handler.load();
    if (handler != nullptr && trapped_thread_set &&
        pthread_equal(trapped_thread.load(), pthread_self()))
        handler(); // never returns
    // Let it take its default course when the instruction runs again.
    std::signal(signal_number, SIG_DFL);
}

} // namespace

void platform_trap_division_by_zero(void (*on_division_by_zero)()) {
    division_handler = on_division_by_zero;
    trapped_thread = pthread_self();
    trapped_thread_set = true;

    struct sigaction action {};
    action.sa_sigaction = on_floating_point_exception;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);

    // Integer division by zero always traps; a real division by zero must trap as well.
    // Invalid operations and overflow stay masked: the runtime's own conversions may meet
    // them harmlessly.
    feenableexcept(FE_DIVBYZERO);
}
