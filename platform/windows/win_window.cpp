// The Windows window: freeglut's window with its window procedure replaced by ours in
// front of it. freeglut would destroy the window on WM_CLOSE, hand Alt+F4 to the system
// (which closes the window), and gives keys only as bytes and special-key numbers without
// Pause, Break or focus; so the key, focus, paint and close messages, and the pointer's
// primary button and wheel, are taken here first.
// The event loop is ours as well: it dispatches the queue itself, without translating key
// messages into characters (the key handler looks the character up once, so dead keys are
// not consumed twice), then lets freeglut run its timers and redraws, and sleeps until a
// message, a new frame or the window timer.
#include "platform/glut/glut_window.h"
#include "platform/windows/win_keys.h"

#include <windows.h>

#include <GL/freeglut.h>

#include <algorithm>

namespace {

struct win_window_record {
    HWND window = nullptr;
    WNDPROC library_procedure = nullptr; // freeglut's procedure, for everything we pass on
    HANDLE frame_ready = nullptr;        // auto-reset event, set when a new frame is ready
};
win_window_record win;

// The key message waiting behind the current one, for telling AltGr's added Left Ctrl.
bool peek_next_key(HWND window, win_key_message& next) {
    MSG queued{};
    if (!PeekMessageA(&queued, window, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE | PM_NOYIELD))
        return false;
    next = {queued.message, queued.wParam, queued.lParam, LONG(queued.time)};
    return true;
}

void take_key(HWND window, UINT message, WPARAM virtual_key, LPARAM flags) {
    const win_key_message key{message, virtual_key, flags, GetMessageTime()};
    win_key_message next;
    const bool has_next = virtual_key == VK_CONTROL && peek_next_key(window, next);
    BYTE state[256] = {};
    GetKeyboardState(state);
    platform_key_event event;
    const bool for_runtime = win_neutral_key_event(
        key, has_next ? &next : nullptr, state, win_keyboard.altgr, win_typed_with_layout, event);
    win_refresh_keyboard();
    const platform_window_handlers& handlers = glut_handlers();
    if (for_runtime && handlers.key != nullptr) handlers.key(event);
}

// The primary button, moves while it is held and the vertical wheel, for the runtime; the
// window keeps the pointer while the button is held, so that the release comes back here
// wherever it happens. Client coordinates are signed (left of or above the window while
// the button is held); the wheel's come in screen coordinates.
void take_pointer(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const platform_window_handlers& handlers = glut_handlers();
    POINT place{short(LOWORD(lparam)), short(HIWORD(lparam))};
    platform_pointer_event event;
    switch (message) {
    case WM_LBUTTONDOWN:
        SetCapture(window);
        event.action = platform_pointer_action::press;
        break;
    case WM_LBUTTONUP:
        event.action = platform_pointer_action::release;
        break;
    case WM_MOUSEMOVE:
        if ((wparam & MK_LBUTTON) == 0) return;
        event.action = platform_pointer_action::move;
        break;
    case WM_MOUSEWHEEL:
        ScreenToClient(window, &place);
        event.action = platform_pointer_action::wheel;
        event.wheel_delta = GET_WHEEL_DELTA_WPARAM(wparam);
        break;
    default:
        return;
    }
    event.x = float(place.x) + 0.5f; // the pixel's centre
    event.y = float(place.y) + 0.5f;
    const WORD buttons = GET_KEYSTATE_WPARAM(wparam);
    event.modifiers.shift = (buttons & MK_SHIFT) != 0;
    event.modifiers.ctrl = (buttons & MK_CONTROL) != 0;
    event.modifiers.alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    if (handlers.pointer != nullptr) handlers.pointer(event);
    // Released after the release is told: the capture's loss would end the drag first.
    if (message == WM_LBUTTONUP && GetCapture() == window) ReleaseCapture();
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const platform_window_handlers& handlers = glut_handlers();
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
        take_pointer(window, message, wparam, lparam);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the pointer in the middle of a drag (a message box, the
        // system): the drag ends where it was.
        if (HWND(lparam) != window && handlers.pointer != nullptr) {
            platform_pointer_event event;
            event.action = platform_pointer_action::cancel;
            handlers.pointer(event);
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Every key goes to the runtime, Alt+F4, Alt+Enter and F10 included: the system's
        // own meaning for them (close, window menu) would act behind the runtime's back.
        take_key(window, message, wparam, lparam);
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
        return 0; // characters come with the key presses above
    case WM_CLOSE:
        if (handlers.close_requested != nullptr) handlers.close_requested();
        return 0; // the window stays until the process ends
    case WM_QUERYENDSESSION:
        if (handlers.close_requested != nullptr) handlers.close_requested();
        return TRUE;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (message == WM_KILLFOCUS) win_keyboard.altgr = win_altgr_record{};
        win_refresh_keyboard();
        if (handlers.focus_changed != nullptr) handlers.focus_changed(message == WM_SETFOCUS);
        break;
    case WM_PAINT:
        if (GetUpdateRect(window, nullptr, FALSE) && handlers.exposed != nullptr)
            handlers.exposed();
        break; // freeglut validates the area and schedules the redraw
    case WM_SYSCOMMAND:
        if ((wparam & 0xFFF0) == SC_KEYMENU) return 0; // no window menu from the keyboard
        break;
    default:
        break;
    }
    return CallWindowProcA(win.library_procedure, window, message, wparam, lparam);
}

// The window keeps the frame's size (or a whole multiple of it): a maximise button would
// only offer a large black window. Without it the system offers no maximising at all
// (neither the title bar's double click nor its menu).
void remove_maximise_button() {
    if (win.window == nullptr) return;
    const LONG_PTR style = GetWindowLongPtrA(win.window, GWL_STYLE);
    SetWindowLongPtrA(win.window, GWL_STYLE, style & ~LONG_PTR(WS_MAXIMIZEBOX));
    SetWindowPos(win.window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The client area of the largest window that fits the work area (the screen less the task
// bar) with this window's frame around it.
void largest_client_area(platform_screen_scaling& screen) {
    RECT work{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return;
    RECT frame{0, 0, 0, 0};
    if (win.window != nullptr)
        AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrA(win.window, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongPtrA(win.window, GWL_EXSTYLE)));
    screen.largest_width = (work.right - work.left) - (frame.right - frame.left);
    screen.largest_height = (work.bottom - work.top) - (frame.bottom - frame.top);
}

void dispatch_queued_messages() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

// Sleeps until a message arrives or a new frame is ready, at most a quarter of a second;
// after a new frame or a quiet quarter of a second the runtime draws (or looks at the
// window again).
void wait_for_window_work() {
    const auto until_timer = glut_timer_due_ms() - glut_now_ms();
    const auto timeout = DWORD(std::clamp<long long>(until_timer, 1, 250));
    const DWORD woken =
        MsgWaitForMultipleObjectsEx(1, &win.frame_ready, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0 || woken == WAIT_TIMEOUT) glut_request_draw();
}

} // namespace

platform_window_status platform_window_open(const platform_window_setup& setup,
                                            const platform_window_handlers& handlers) {
    win_keyboard.window_thread = GetCurrentThreadId();
    // Drawing follows the frames: the display thread signals each new one (see
    // platform_window_frame_ready), so no 60 Hz timer wakes the idle program.
    platform_window_setup glut_setup = setup;
    glut_setup.frame_period_ms = 0;
    const platform_window_status status = glut_open_window(glut_setup, handlers);
    if (status != platform_window_status::opened) return status;
    // The window of the current GL context is the one just created, whatever its title.
    win.window = WindowFromDC(wglGetCurrentDC());
    if (win.window != nullptr)
        win.library_procedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            win.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(window_procedure)));
    win.frame_ready = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    win_refresh_keyboard();
    remove_maximise_button();
    return status;
}

void platform_window_run() {
    for (;;) {
        dispatch_queued_messages();
        glutMainLoopEvent();
        win_refresh_keyboard();
        if (win.frame_ready != nullptr)
            wait_for_window_work();
        else
            Sleep(1);
    }
}

void platform_window_frame_ready() {
    if (win.frame_ready != nullptr) SetEvent(win.frame_ready);
}

void platform_window_resize(int32_t width, int32_t height) {
    // A maximised window (a system or another program may still maximise it) is restored
    // first: it would keep its maximised size.
    if (win.window != nullptr && IsZoomed(win.window)) ShowWindow(win.window, SW_RESTORE);
    glut_resize(width, height);
}

void platform_window_enter_full_screen() {
    glut_enter_full_screen();
}

// The program declares itself DPI-aware (its manifest): the system DPI is the scaling the
// user chose, 96 being 100 %.
platform_screen_scaling platform_window_screen_scaling() {
    platform_screen_scaling screen;
    if (HDC dc = GetDC(nullptr); dc != nullptr) {
        const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        if (dpi > 0) screen.scale = float(dpi) / 96.0f;
        ReleaseDC(nullptr, dc);
    }
    largest_client_area(screen);
    return screen;
}

void platform_window_show(const platform_frame& frame, const platform_frame_placement& placement) {
    glut_show(frame, placement);
}
