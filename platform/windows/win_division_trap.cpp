// A division by zero on the thread that asked raises the program's handler: real
// divisions through an unmasked divide-by-zero exception of that thread's floating-point
// units, integer divisions because they always fault. The exceptions are seen first by a
// vectored handler; a fault on another thread is a defect of the runtime and takes its
// default course.
#include "platform/platform.h"

#include <windows.h>

#include <atomic>
#include <float.h>
#include <xmmintrin.h>

namespace {

std::atomic<DWORD> trapped_thread{0};
std::atomic<void (*)()> division_handler{nullptr};
std::atomic<bool> handler_installed{false};

constexpr DWORD MXCSR_DIVIDE_BY_ZERO_FLAG = 0x0004;

bool is_division_by_zero(const EXCEPTION_POINTERS* info) {
    switch (info->ExceptionRecord->ExceptionCode) {
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        return true;
    case STATUS_FLOAT_MULTIPLE_TRAPS: // the SSE unit's exceptions arrive as this
        return (info->ContextRecord->MxCsr & MXCSR_DIVIDE_BY_ZERO_FLAG) != 0;
    default:
        return false;
    }
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* info) {
    void (*handler)() = division_handler.load();
    if (handler == nullptr || GetCurrentThreadId() != trapped_thread.load() ||
        !is_division_by_zero(info))
        return EXCEPTION_CONTINUE_SEARCH;
    // The handler runs on with clean status flags, so that its own arithmetic does not
    // fault again on the flags this division left behind.
    _clearfp();
    _mm_setcsr(_mm_getcsr() & ~0x3Fu);
    handler(); // never returns
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

void platform_trap_division_by_zero(void (*on_division_by_zero)()) {
    division_handler = on_division_by_zero;
    trapped_thread = GetCurrentThreadId();
    if (!handler_installed.exchange(true)) AddVectoredExceptionHandler(1, on_exception);

    // Invalid operations and overflow stay masked: the runtime's own conversions may meet
    // them harmlessly. Both units: doubles use SSE, long doubles the x87 unit.
    _clearfp();
    _controlfp(_controlfp(0, 0) & ~unsigned(_EM_ZERODIVIDE), _MCW_EM);
    _mm_setcsr(_mm_getcsr() & ~_MM_MASK_DIV_ZERO);
}
