// Division by zero on the program thread becomes runtime error 11, which is fatal: the
// handler shows its box and ends the process, so it never returns into the faulting
// instruction.
#include "runtime/errors/errors.h"

#include <cfenv>
#include <csignal>
#include <pthread.h>

namespace {

std::atomic<pthread_t> fpe_thread{};
std::atomic<bool> fpe_thread_set{false};

void on_floating_point_exception(int signal_number, siginfo_t*, void*) {
    if (fpe_thread_set && pthread_equal(fpe_thread.load(), pthread_self())) {
        raise_error(11); // never returns
    }
    // A fault on another thread is a defect of the runtime, not of the program: let it take
    // its default course when the instruction runs again.
    std::signal(signal_number, SIG_DFL);
}

} // namespace

void install_fpe_handler() {
    fpe_thread = pthread_self();
    fpe_thread_set = true;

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
