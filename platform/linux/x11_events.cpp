// The Linux window: freeglut's window with Xlib hooks on its connection. freeglut would
// destroy its window on a WM_DELETE_WINDOW message and gives keys only as Latin-1 bytes
// and special-key numbers, without Pause, Break or focus, and the pointer without the
// modifiers of its wheel; so these events are taken where Xlib turns wire events into
// XEvents, before freeglut sees them. The hooks run with the
// connection locked: they make no Xlib calls and only queue what the event loop below
// then hands to the runtime.
#include "platform/glut/glut_window.h"
#include "platform/linux/x11_connection.h"
#include "platform/linux/x11_keys.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>

// XESetWireToEvent and the wire event type; last, as it defines min and max macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

using wire_converter = Bool (*)(Display*, XEvent*, xEvent*);

// What the hooks saw, in arrival order.
struct queued_event {
    enum kind_type : uint8_t { key, focus_in, focus_out, close, expose, pointer } kind = key;
    bool down = false;
    unsigned keycode = 0; // a key's keycode, a pointer event's button (0 for a move)
    unsigned state = 0;
    int x = 0; // a pointer event's place in the window
    int y = 0;
};

struct x11_window_record {
    Display* display = nullptr;
    wire_converter previous_client_message = nullptr;
    wire_converter previous_key_press = nullptr;
    wire_converter previous_key_release = nullptr;
    wire_converter previous_expose = nullptr;
    wire_converter previous_focus_in = nullptr;
    wire_converter previous_focus_out = nullptr;
    wire_converter previous_button_press = nullptr;
    wire_converter previous_button_release = nullptr;
    wire_converter previous_motion = nullptr;
    Atom wm_protocols = None;
    Atom wm_delete_window = None;
    int frame_ready_signal = -1; // eventfd written when a new frame is ready
    bool keys_down[256] = {};    // by keycode, to tell a held key's repeats
};
x11_window_record x11;

// Set by the termination signals (logout, shutdown, Ctrl+C in a terminal); the event loop
// turns it into a close request, so that the program ends through its own exit path.
std::atomic<bool> termination_asked{false};

void on_termination_signal(int) {
    termination_asked = true;
    if (x11.frame_ready_signal >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(x11.frame_ready_signal, &one, sizeof one);
    }
}

void install_termination_signals() {
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal_number, &action, nullptr);
}

// The window's connection is gone: the runtime ends through its exit path.
void window_connection_lost() {
    const platform_window_handlers& handlers = glut_handlers();
    if (handlers.close_requested != nullptr) handlers.close_requested();
}

// A maximised window keeps its size under some window managers whatever is asked of it:
// the maximised state is taken away first, through the window manager's own protocol.
void leave_maximised_state() {
    if (x11.display == nullptr || x11_connection_lost()) return;
    const Window window = glXGetCurrentDrawable();
    if (window == None) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x11.display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 0; // remove
    event.xclient.data.l[1] = long(XInternAtom(x11.display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] = long(XInternAtom(x11.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = 1; // from an application
    XSendEvent(x11.display, DefaultRootWindow(x11.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// The class (WM_CLASS) a desktop matches the window to the menu entry by, its
// StartupWMClass: both halves, the instance and the class, get the same name. The window
// library maps its window without one, so the class follows at once.
void set_window_class(const std::string& name) {
    const Window window = glXGetCurrentDrawable();
    if (name.empty() || window == None) return;
    std::string instance = name;
    std::string class_name = name;
    XClassHint hint{};
    hint.res_name = instance.data();
    hint.res_class = class_name.data();
    XSetClassHint(x11.display, window, &hint);
    XFlush(x11.display);
}

constexpr unsigned EVENT_RING = 256;
queued_event event_ring[EVENT_RING];
std::atomic<unsigned> ring_head{0};
std::atomic<unsigned> ring_tail{0};

void queue_event(const queued_event& event) {
    const unsigned tail = ring_tail.load(std::memory_order_relaxed);
    if (tail - ring_head.load(std::memory_order_acquire) >= EVENT_RING) return; // dropped
    event_ring[tail % EVENT_RING] = event;
    ring_tail.store(tail + 1, std::memory_order_release);
}

Bool client_message_hook(Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = x11.previous_client_message(display, event, wire);
    if (keep && event->type == ClientMessage && event->xclient.message_type == x11.wm_protocols &&
        Atom(event->xclient.data.l[0]) == x11.wm_delete_window) {
        queue_event({queued_event::close});
        return False; // never reaches the window library, so the window stays
    }
    return keep;
}

Bool key_hook(wire_converter previous, Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = previous(display, event, wire);
    if (!keep || (event->type != KeyPress && event->type != KeyRelease)) return keep;
    queue_event(
        {queued_event::key, event->type == KeyPress, event->xkey.keycode, event->xkey.state});
    return False; // the runtime takes every key itself
}

Bool key_press_hook(Display* display, XEvent* event, xEvent* wire) {
    return key_hook(x11.previous_key_press, display, event, wire);
}

Bool key_release_hook(Display* display, XEvent* event, xEvent* wire) {
    return key_hook(x11.previous_key_release, display, event, wire);
}

Bool expose_hook(Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = x11.previous_expose(display, event, wire);
    if (keep && event->type == Expose) queue_event({queued_event::expose});
    return keep;
}

// Focus moves that matter: the keyboard came to the window or left it (not the pointer's
// own notices, which say nothing about the keyboard).
Bool focus_hook(wire_converter previous, Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = previous(display, event, wire);
    if (keep && (event->type == FocusIn || event->type == FocusOut) &&
        event->xfocus.detail != NotifyPointer && event->xfocus.mode != NotifyGrab &&
        event->xfocus.mode != NotifyUngrab)
        queue_event({event->type == FocusIn ? queued_event::focus_in : queued_event::focus_out});
    return keep;
}

Bool focus_in_hook(Display* display, XEvent* event, xEvent* wire) {
    return focus_hook(x11.previous_focus_in, display, event, wire);
}

Bool focus_out_hook(Display* display, XEvent* event, xEvent* wire) {
    return focus_hook(x11.previous_focus_out, display, event, wire);
}

// The primary button, the wheel (buttons 4 and 5) and moves with the primary button held;
// the other buttons and the horizontal wheel (6 and 7) mean nothing here.
Bool pointer_hook(wire_converter previous, Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = previous(display, event, wire);
    if (!keep) return keep;
    if (event->type == MotionNotify) {
        if ((event->xmotion.state & Button1Mask) != 0)
            queue_event({queued_event::pointer, false, 0, event->xmotion.state, event->xmotion.x,
                         event->xmotion.y});
        return False;
    }
    if (event->type != ButtonPress && event->type != ButtonRelease) return keep;
    const unsigned button = event->xbutton.button;
    const bool wheel = button == Button4 || button == Button5;
    if (button == Button1 || (wheel && event->type == ButtonPress))
        queue_event({queued_event::pointer, event->type == ButtonPress, button,
                     event->xbutton.state, event->xbutton.x, event->xbutton.y});
    return False; // the window library has no use for the pointer
}

Bool button_press_hook(Display* display, XEvent* event, xEvent* wire) {
    return pointer_hook(x11.previous_button_press, display, event, wire);
}

Bool button_release_hook(Display* display, XEvent* event, xEvent* wire) {
    return pointer_hook(x11.previous_button_release, display, event, wire);
}

Bool motion_hook(Display* display, XEvent* event, xEvent* wire) {
    return pointer_hook(x11.previous_motion, display, event, wire);
}

platform_pointer_event neutral_pointer_event(const queued_event& event) {
    platform_pointer_event pointer;
    if (event.keycode == 0)
        pointer.action = platform_pointer_action::move;
    else if (event.keycode == Button1)
        pointer.action =
            event.down ? platform_pointer_action::press : platform_pointer_action::release;
    else
        pointer.action = platform_pointer_action::wheel;
    if (event.keycode == Button4) pointer.wheel_delta = 120;
    if (event.keycode == Button5) pointer.wheel_delta = -120;
    // X gives the pixel; its centre is half a pixel further.
    pointer.x = float(event.x) + 0.5f;
    pointer.y = float(event.y) + 0.5f;
    pointer.modifiers.shift = (event.state & ShiftMask) != 0;
    pointer.modifiers.ctrl = (event.state & ControlMask) != 0;
    pointer.modifiers.alt = (event.state & Mod1Mask) != 0;
    return pointer;
}

// freeglut selects XInput 2 pointer events on its window (for multi-touch callbacks that
// this program does not use), and the server then sends no core button or motion events
// there. Selecting none gives the core events, which the hooks above take, back.
void take_back_core_pointer_events(Display* display, Window window) {
    int opcode = 0, first_event = 0, first_error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &first_event, &first_error)) return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask none{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(display, window, &none, 1);
}

void install_hooks(Display* display) {
    x11.wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    x11.wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    x11.previous_client_message = XESetWireToEvent(display, ClientMessage, client_message_hook);
    x11.previous_key_press = XESetWireToEvent(display, KeyPress, key_press_hook);
    x11.previous_key_release = XESetWireToEvent(display, KeyRelease, key_release_hook);
    x11.previous_expose = XESetWireToEvent(display, Expose, expose_hook);
    x11.previous_focus_in = XESetWireToEvent(display, FocusIn, focus_in_hook);
    x11.previous_focus_out = XESetWireToEvent(display, FocusOut, focus_out_hook);
    x11.previous_button_press = XESetWireToEvent(display, ButtonPress, button_press_hook);
    x11.previous_button_release = XESetWireToEvent(display, ButtonRelease, button_release_hook);
    x11.previous_motion = XESetWireToEvent(display, MotionNotify, motion_hook);

    // A held key repeats as presses alone, without a release between them.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    // The window library does not ask for focus changes; add them to what it asked for.
    const Window window = glXGetCurrentDrawable();
    XWindowAttributes attributes{};
    if (window != None && XGetWindowAttributes(display, window, &attributes) != 0)
        XSelectInput(display, window, attributes.your_event_mask | FocusChangeMask);
    if (window != None) take_back_core_pointer_events(display, window);
}

void hand_over_events() {
    const platform_window_handlers& handlers = glut_handlers();
    unsigned head = ring_head.load(std::memory_order_relaxed);
    while (head != ring_tail.load(std::memory_order_acquire)) {
        const queued_event event = event_ring[head % EVENT_RING];
        ring_head.store(++head, std::memory_order_release);
        switch (event.kind) {
        case queued_event::key: {
            platform_key_event key =
                neutral_key_event(x11.display, event.keycode, event.state, event.down);
            bool& down = x11.keys_down[event.keycode & 0xFF];
            key.repeat = event.down && down;
            down = event.down;
            if (handlers.key != nullptr) handlers.key(key);
            break;
        }
        case queued_event::focus_in:
        case queued_event::focus_out:
            if (event.kind == queued_event::focus_out)
                std::fill(std::begin(x11.keys_down), std::end(x11.keys_down), false);
            if (handlers.focus_changed != nullptr)
                handlers.focus_changed(event.kind == queued_event::focus_in);
            break;
        case queued_event::close:
            if (handlers.close_requested != nullptr) handlers.close_requested();
            break;
        case queued_event::expose:
            if (handlers.exposed != nullptr) handlers.exposed();
            glut_request_draw();
            break;
        case queued_event::pointer:
            if (handlers.pointer != nullptr) handlers.pointer(neutral_pointer_event(event));
            break;
        }
    }
}

// Sleeps until the window system sends something or a new frame is ready, at most a
// quarter of a second.
void wait_for_window_work() {
    if (XPending(x11.display) > 0) return; // also sends what the callbacks asked for
    const auto until_timer = int(glut_timer_due_ms() - glut_now_ms());
    pollfd sources[2] = {{ConnectionNumber(x11.display), POLLIN, 0},
                         {x11.frame_ready_signal, POLLIN, 0}};
    const int count = x11.frame_ready_signal >= 0 ? 2 : 1;
    const int ready = poll(sources, nfds_t(count), std::clamp(until_timer, 1, 250));
    if (ready == 0) {
        glut_request_draw(); // nothing happened for a while: the runtime looks anyway
    } else if (ready > 0 && count == 2 && (sources[1].revents & POLLIN) != 0) {
        uint64_t frames = 0;
        [[maybe_unused]] const ssize_t got = read(x11.frame_ready_signal, &frames, sizeof frames);
        glut_request_draw();
    }
}

} // namespace

platform_window_status platform_window_open(const platform_window_setup& setup,
                                            const platform_window_handlers& handlers) {
    // Drawing follows the frames: the display thread signals each new one (see
    // platform_window_frame_ready), so no 60 Hz timer wakes the idle program.
    platform_window_setup glut_setup = setup;
    glut_setup.frame_period_ms = 0;
    const platform_window_status status = glut_open_window(glut_setup, handlers);
    if (status != platform_window_status::opened) return status;
    x11.display = glXGetCurrentDisplay();
    if (x11.display != nullptr) {
        set_window_class(setup.window_class);
        install_hooks(x11.display);
        x11_watch_window_connection(x11.display, window_connection_lost);
    }
    x11.frame_ready_signal = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    install_termination_signals();
    return status;
}

void platform_window_run() {
    for (;;) {
        glutMainLoopEvent();
        hand_over_events();
        if (termination_asked.exchange(false) && glut_handlers().close_requested != nullptr)
            glut_handlers().close_requested();
        if (x11.display == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else
            wait_for_window_work();
    }
}

void platform_window_frame_ready() {
    if (x11.frame_ready_signal < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(x11.frame_ready_signal, &one, sizeof one);
}

void platform_window_resize(int32_t width, int32_t height) {
    leave_maximised_state();
    glut_resize(width, height);
}

void platform_window_enter_full_screen() {
    glut_enter_full_screen();
}

void platform_window_show(const platform_frame& frame, const platform_frame_placement& placement) {
    glut_show(frame, placement);
}
