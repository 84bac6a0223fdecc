// The screen's scaling as a Linux desktop sets it for its programs: GDK_SCALE (GTK's whole
// factor) when it is set, else the Xft.dpi resource over 96 (what GNOME, KDE and Xfce set
// for a scaled screen, 192 for twice the size). The largest window is the work area the
// window manager leaves free, or the whole screen without one.
#include "platform/linux/x11_connection.h"
#include "platform/platform.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <string>

namespace {

constexpr float STANDARD_DPI = 96.0f;

// A whole factor of 1 or more from GDK_SCALE; 0 when it is not set or not such a number.
int gdk_scale() {
    const char* text = std::getenv("GDK_SCALE");
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' && value >= 1 && value <= 16 ? int(value) : 0;
}

// Xft.dpi from the server's resources, as read when the connection opened; 0 when unset.
float xft_dpi(Display* display) {
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr) return 0.0f;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr) return 0.0f;
    char* type = nullptr;
    XrmValue value{};
    float dpi = 0.0f;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) != 0 && value.addr != nullptr)
        dpi = std::strtof(std::string(value.addr, value.size).c_str(), nullptr);
    XrmDestroyDatabase(database);
    return dpi > 0.0f ? dpi : 0.0f;
}

// The work area of the first desktop (_NET_WORKAREA: x, y, width, height); false without it.
bool work_area(Display* display, int32_t& width, int32_t& height) {
    const Atom property = XInternAtom(display, "_NET_WORKAREA", True);
    if (property == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data);
    const bool found = status == Success && type == XA_CARDINAL && format == 32 && count == 4;
    if (found) {
        const auto* values = reinterpret_cast<const long*>(data);
        width = int32_t(values[2]);
        height = int32_t(values[3]);
    }
    if (data != nullptr) XFree(data);
    return found && width > 0 && height > 0;
}

} // namespace

platform_screen_scaling platform_window_screen_scaling() {
    platform_screen_scaling screen;
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr || x11_connection_lost()) return screen;
    if (const int factor = gdk_scale(); factor > 0)
        screen.scale = float(factor);
    else if (const float dpi = xft_dpi(display); dpi > 0.0f)
        screen.scale = dpi / STANDARD_DPI;
    if (!work_area(display, screen.largest_width, screen.largest_height)) {
        screen.largest_width = DisplayWidth(display, DefaultScreen(display));
        screen.largest_height = DisplayHeight(display, DefaultScreen(display));
    }
    return screen;
}
