// A modal message box of our own in plain Xlib. Each box opens its own connection, so it
// can be shown from any thread without touching the window library's connection. Without
// a display it writes caption and text to standard error and takes the safe answer.
#include "platform/linux/x11_connection.h"
#include "platform/platform.h"
#include "platform/utf8.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <poll.h>
#include <string>
#include <vector>

namespace {

constexpr int MARGIN = 16;
constexpr int BUTTON_GAP = 12;
// The least width in pixels: layout_box gives a label its own width plus 24, so buttons grow only
// once a label is wider than 56.
constexpr int MIN_BUTTON_WIDTH = 80;
// Counts both margins, as layout_box compares it with widths that already include them.
constexpr int MIN_BOX_WIDTH = 240;

// The label is not owned, so it must outlive the box; layout_box passes string literals. The order
// of label and answer matters to its brace initialisers, which leave the place and size at 0 until
// the row is laid out.
struct button_layout {
    const char* label = "";
    platform_message_box_answer answer = platform_message_box_answer::ok;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Holds raw Xlib handles and has no destructor: platform_message_box fills it step by step and
// releases it. The font and lines must be there before layout_box, and the width and height before
// create_box_window.
struct box_window {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    unsigned long text_pixel = 0;
    unsigned long face_pixel = 0;
    unsigned long background_pixel = 0;
    std::vector<std::string> lines;
    std::vector<button_layout> buttons;
    // Starts at the first button layout_box adds, Yes or OK, and must stay a valid index because
    // answer_for_key uses it unchecked.
    int focused = 0;  // index of the button Enter and Space press
    int pressed = -1; // button under a held mouse button
    int width = 0;
    int height = 0;
};

// Starts with one line, so empty text still takes up a line's height. "a\r\nb" gives "a" and "b",
// and a trailing newline adds an empty last line. The text must not be null.
std::vector<std::string> split_lines(const char* text) {
    std::vector<std::string> lines(1);
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n')
            lines.emplace_back();
        else if (*c != '\r')
            lines.back() += *c;
    }
    return lines;
}

// XAllocNamedColor returns zero for an unknown name or a full colour map; the fallback then keeps
// the box drawable. The pixel comes from the colour the screen can show, not from the exact
// database value.
unsigned long named_colour(Display* display, const char* name, unsigned long fallback) {
    XColor exact{}, screen_colour{};
    Colormap map = DefaultColormap(display, DefaultScreen(display));
    if (XAllocNamedColor(display, map, name, &screen_colour, &exact)) return screen_colour.pixel;
    return fallback;
}

// Measures single bytes, as XDrawString draws them in draw_box, so measured and drawn widths
// agree.
int text_width(XFontStruct* font, const std::string& s) {
    return XTextWidth(font, s.data(), static_cast<int>(s.size()));
}

// Replaces the property with a single atom. Xlib takes 32-bit property data as an array of longs,
// whatever the size of a long, and an Atom has that size, so its address can be passed directly.
void set_atom_property(Display* display, Window window, const char* property, const char* value) {
    Atom value_atom = XInternAtom(display, value, False);
    XChangeProperty(display, window, XInternAtom(display, property, False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&value_atom), 1);
}

// Repaints the whole box from its current state, so a change to focused or pressed shows only
// after another call. It needs the font, the graphics context and the finished layout.
void draw_box(box_window& box) {
    Display* display = box.display;
    XSetForeground(display, box.gc, box.background_pixel);
    XFillRectangle(display, box.window, box.gc, 0, 0, box.width, box.height);

    int line_height = box.font->ascent + box.font->descent;
    XSetForeground(display, box.gc, box.text_pixel);
    // XDrawString places text by its baseline, so the first line starts one ascent below the
    // margin.
    int y = MARGIN + box.font->ascent;
    for (const std::string& line : box.lines) {
        XDrawString(display, box.window, box.gc, MARGIN, y, line.data(),
                    static_cast<int>(line.size()));
        y += line_height;
    }

    for (std::size_t i = 0; i < box.buttons.size(); ++i) {
        const button_layout& b = box.buttons[i];
        // A held button swaps its face and text colours, for the fill here and for the outline and
        // label below.
        bool down = box.pressed == static_cast<int>(i);
        XSetForeground(display, box.gc, down ? box.text_pixel : box.face_pixel);
        XFillRectangle(display, box.window, box.gc, b.x, b.y, b.width, b.height);
        XSetForeground(display, box.gc, down ? box.face_pixel : box.text_pixel);
        // XDrawRectangle covers one pixel more than the width and height it is given, hence the
        // -1. The focus outline sits 2 pixels further in on each side, hence its -5: an 80-pixel
        // button has its last column at 79, and the inner outline ends at 2 + 75 = 77.
        XDrawRectangle(display, box.window, box.gc, b.x, b.y, b.width - 1, b.height - 1);
        if (box.focused == static_cast<int>(i)) // the button Enter presses
            XDrawRectangle(display, box.window, box.gc, b.x + 2, b.y + 2, b.width - 5,
                           b.height - 5);
        int label_x = b.x + (b.width - text_width(box.font, b.label)) / 2;
        int label_y = b.y + (b.height - line_height) / 2 + box.font->ascent;
        XDrawString(display, box.window, box.gc, label_x, label_y, b.label,
                    static_cast<int>(std::strlen(b.label)));
    }
    XFlush(display);
}

// The right and bottom edges are exclusive, so a button 80 wide at x 34 takes 34 to 113. Margins
// and the gap between buttons give -1.
int button_at(const box_window& box, int x, int y) {
    for (std::size_t i = 0; i < box.buttons.size(); ++i) {
        const button_layout& b = box.buttons[i];
        if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height)
            return static_cast<int>(i);
    }
    return -1;
}

// The answer a key gives, or none for a key the box ignores.
std::optional<platform_message_box_answer> answer_for_key(box_window& box, KeySym symbol, platform_message_box_buttons buttons) {
    bool yes_no = buttons == platform_message_box_buttons::yes_no;
    switch (symbol) {
    case XK_Return:
    case XK_KP_Enter:
    case XK_space:
        // The index is in range because layout_box adds at least one button before any key is
        // handled.
        return box.buttons[box.focused].answer;
    case XK_Escape:
        return message_box_safe_answer(buttons);
    case XK_y:
    case XK_Y:
        if (yes_no) return platform_message_box_answer::yes;
        return std::nullopt;
    case XK_n:
    case XK_N:
        if (yes_no) return platform_message_box_answer::no;
        return std::nullopt;
    case XK_o:
    case XK_O:
        if (!yes_no) return platform_message_box_answer::ok;
        return std::nullopt;
    // Every one of these keys steps forward: with two buttons that equals stepping back, and with
    // one the remainder keeps the index at 0. Shift+Tab arrives as XK_ISO_Left_Tab.
    case XK_Tab:
    case XK_Left:
    case XK_Right:
    case XK_ISO_Left_Tab:
        box.focused = (box.focused + 1) % static_cast<int>(box.buttons.size());
        draw_box(box);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Appends the buttons, so it must run once per box. Sizes are worked out from the inside out: text
// and labels first, then the button row, then the box, and last each button's place.
void layout_box(box_window& box, platform_message_box_buttons buttons) {
    if (buttons == platform_message_box_buttons::yes_no) {
        box.buttons.push_back({"Yes", platform_message_box_answer::yes});
        box.buttons.push_back({"No", platform_message_box_answer::no});
    } else {
        box.buttons.push_back({"OK", platform_message_box_answer::ok});
    }
    int line_height = box.font->ascent + box.font->descent;
    int text_w = 0;
    for (const std::string& line : box.lines)
        text_w = std::max(text_w, text_width(box.font, line));

    int button_w = MIN_BUTTON_WIDTH;
    for (const button_layout& b : box.buttons)
        button_w = std::max(button_w, text_width(box.font, b.label) + 24);
    int button_h = line_height + 12;
    int count = static_cast<int>(box.buttons.size());
    // Two 80-pixel buttons make a row of 2 * 80 + 12 = 172. With margins that is 204, so short
    // text leaves the box at 240, and the buttons start at (240 - 172) / 2 = 34 and 34 + 92 = 126.
    int row_w = count * button_w + (count - 1) * BUTTON_GAP;

    box.width = std::max({text_w + 2 * MARGIN, row_w + 2 * MARGIN, MIN_BOX_WIDTH});
    int text_h = static_cast<int>(box.lines.size()) * line_height;
    // With a line height of 13, one line of text gives 16 + 13 + 16 + 25 + 16 = 86, and the
    // buttons start at y 45.
    box.height = MARGIN + text_h + MARGIN + button_h + MARGIN;

    int x = (box.width - row_w) / 2;
    int y = MARGIN + text_h + MARGIN;
    for (button_layout& b : box.buttons) {
        b.x = x;
        b.y = y;
        b.width = button_w;
        b.height = button_h;
        x += button_w + BUTTON_GAP;
    }
}

void create_box_window(box_window& box, const char* caption) {
    Display* display = box.display;
    int screen = DefaultScreen(display);
    Window root = RootWindow(display, screen);
    // Centred on the screen; a box larger than the screen starts at 0, so that its top left corner
    // stays visible.
    int x = std::max(0, (DisplayWidth(display, screen) - box.width) / 2);
    int y = std::max(0, (DisplayHeight(display, screen) - box.height) / 2);

    box.text_pixel = BlackPixel(display, screen);
    box.background_pixel = named_colour(display, "gray90", WhitePixel(display, screen));
    box.face_pixel = named_colour(display, "gray80", WhitePixel(display, screen));
    box.window = XCreateSimpleWindow(display, root, x, y, static_cast<unsigned>(box.width),
                                     static_cast<unsigned>(box.height), 1, box.text_pixel,
                                     box.background_pixel);

    XStoreName(display, box.window, caption);
    // The caption is set twice: as the plain window name above, and as UTF-8 for window managers
    // that read _NET_WM_NAME.
    std::string utf8_caption = latin1_to_utf8(caption);
    XChangeProperty(display, box.window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8_caption.data()),
                    static_cast<int>(utf8_caption.size()));

    XSizeHints* size = XAllocSizeHints();
    if (size != nullptr) {
        // Equal minimum and maximum sizes ask the window manager for a fixed size, as the layout
        // is computed once and resizes are not handled. If the allocation fails, the box simply
        // goes without these hints.
        size->flags = PPosition | PSize | PMinSize | PMaxSize;
        size->x = x;
        size->y = y;
        size->width = size->min_width = size->max_width = box.width;
        size->height = size->min_height = size->max_height = box.height;
        XSetWMNormalHints(display, box.window, size);
        XFree(size);
    }
    XWMHints* hints = XAllocWMHints();
    if (hints != nullptr) {
        hints->flags = InputHint | StateHint;
        hints->input = True;
        hints->initial_state = NormalState;
        XSetWMHints(display, box.window, hints);
        XFree(hints);
    }
    // Asking for this protocol makes the close button send a ClientMessage, which run_box answers;
    // without it the window manager may cut the connection instead.
    Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, box.window, &delete_window, 1);
    set_atom_property(display, box.window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
    // Set before the window is mapped, when a window manager reads the initial state from the
    // property.
    set_atom_property(display, box.window, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");

    box.gc = XCreateGC(display, box.window, 0, nullptr);
    XSetFont(display, box.gc, box.font->fid);
    // Must come before mapping, or the first MapNotify and Expose could be missed, and with them
    // the focus request and the first drawing.
    XSelectInput(display, box.window,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                     StructureNotifyMask);
    XMapRaised(display, box.window);
    XFlush(display);
}

// Takes the keyboard focus once the box can be seen; asking earlier would be an error.
void take_focus(box_window& box) {
    // A MapNotify alone does not prove the window viewable: a parent, such as a window manager's
    // frame, may still be unmapped. The request is then skipped.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(box.display, box.window, &attributes) &&
        attributes.map_state == IsViewable)
        XSetInputFocus(box.display, box.window, RevertToParent, CurrentTime);
}

// Loops until a key, a click, a close request or a lost server gives an answer. It frees nothing;
// the caller does that.
platform_message_box_answer run_box(box_window& box, platform_message_box_buttons buttons) {
    platform_message_box_answer safe = message_box_safe_answer(buttons);
    Atom protocols = XInternAtom(box.display, "WM_PROTOCOLS", False);
    Atom delete_window = XInternAtom(box.display, "WM_DELETE_WINDOW", False);
    for (;;) {
        // A lost server answers nothing more: the safe answer, and the box is gone with it.
        if (x11_connection_lost()) return safe;
        // XPending comes before poll because events may already wait in Xlib's own queue, where
        // the socket shows nothing; it also sends buffered requests.
        if (XPending(box.display) == 0) {
            pollfd connection = {ConnectionNumber(box.display), POLLIN, 0};
            // The result does not matter, as each outcome goes back to the checks above. The 100
            // ms limit lets the loop notice a loss that another thread found on another
            // connection.
            poll(&connection, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(box.display, &event);
        switch (event.type) {
        case Expose:
            // An uncovered area may arrive as several events; count is 0 on the last, so one full
            // repaint serves them all.
            if (event.xexpose.count == 0) draw_box(box);
            break;
        case MapNotify:
            take_focus(box);
            break;
        case KeyPress: {
            char typed[8];
            KeySym symbol = NoSymbol;
            // The keysym reflects Shift and Caps Lock, which is why answer_for_key lists both
            // cases of each letter. The typed characters are not used.
            XLookupString(&event.xkey, typed, sizeof typed, &symbol, nullptr);
            if (const auto answer = answer_for_key(box, symbol, buttons)) return *answer;
            break;
        }
        case ButtonPress:
            if (event.xbutton.button == Button1) {
                // A press outside the buttons stores -1, so the release that follows cannot choose
                // one.
                box.pressed = button_at(box, event.xbutton.x, event.xbutton.y);
                draw_box(box);
            }
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1) {
                int released = button_at(box, event.xbutton.x, event.xbutton.y);
                int pressed = box.pressed;
                box.pressed = -1;
                draw_box(box);
                // Press and release must fall on the same button, so dragging off it cancels the
                // click. The test for released >= 0 is needed because a press and release both
                // outside the buttons would match as -1 and index the vector with it.
                if (released >= 0 && released == pressed) return box.buttons[released].answer;
            }
            break;
        case ClientMessage:
            // The window manager's close button answers like Escape.
            if (event.xclient.message_type == protocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == delete_window)
                return safe;
            break;
        default:
            break;
        }
    }
}

} // namespace

// Blocks the calling thread until there is an answer. The steps depend on each other: font, lines,
// layout, window, then the event loop.
platform_message_box_answer platform_message_box(const char* caption, const char* text,
                                                 platform_message_box_buttons buttons) {
    if (caption == nullptr) caption = "";
    if (text == nullptr) text = "";
    platform_message_box_answer safe = message_box_safe_answer(buttons);

    box_window box;
    box.display = x11_connection_lost() ? nullptr : XOpenDisplay(nullptr);
    if (box.display != nullptr) x11_watch_connection(box.display);
    if (box.display == nullptr) {
        std::fprintf(stderr, "%s\n%s\n", caption, text);
        std::fflush(stderr);
        return safe;
    }
    box.font = XLoadQueryFont(box.display, "fixed");
    if (box.font == nullptr)
        box.font = XQueryFont(box.display,
                              XGContextFromGC(DefaultGC(box.display, DefaultScreen(box.display))));
    // Layout and drawing both need font metrics, so this ends as if there were no display. The
    // connection is closed here because the clean-up at the end is not reached.
    if (box.font == nullptr) {
        XCloseDisplay(box.display);
        std::fprintf(stderr, "%s\n%s\n", caption, text);
        std::fflush(stderr);
        return safe;
    }
    box.lines = split_lines(text);
    layout_box(box, buttons);
    create_box_window(box, caption);
    platform_message_box_answer answer = run_box(box, buttons);
    if (x11_connection_lost()) return answer; // nothing left to free on the server

    XFreeGC(box.display, box.gc);
    XDestroyWindow(box.display, box.window);
    XFreeFont(box.display, box.font);
    // Comes last, as the calls above still need the connection. Closing it also lets the server
    // release the colours named_colour allocated.
    XCloseDisplay(box.display);
    return answer;
}
