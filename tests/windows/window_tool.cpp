// Acts on a window of another program as Windows itself or a user would, for the Wine
// tests:
//   window_tool style TITLE      prints "maximise button: yes" or "... no"
//   window_tool maximise TITLE   maximises the window (as its button or Win+Up would)
// Status 1 when no window has that title.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s style|maximise TITLE\n", argv[0]);
        return 2;
    }
    HWND window = FindWindowA(nullptr, argv[2]);
    if (window == nullptr) {
        std::fprintf(stderr, "no window titled %s\n", argv[2]);
        return 1;
    }
    if (std::strcmp(argv[1], "style") == 0) {
        const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
        std::printf("maximise button: %s\n", (style & WS_MAXIMIZEBOX) != 0 ? "yes" : "no");
    } else if (std::strcmp(argv[1], "maximise") == 0) {
        ShowWindow(window, SW_MAXIMIZE);
        std::printf("maximised: %s\n", IsZoomed(window) ? "yes" : "no");
    } else {
        return 2;
    }
    std::fflush(stdout);
    return 0;
}
