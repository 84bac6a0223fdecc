// Shows one message box of the Linux platform and prints the answer's number (1 OK, 6 Yes, 7 No).
// Usage: message_box_probe CAPTION TEXT ok|yesno
#include "platform/platform.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s CAPTION TEXT ok|yesno\n", argv[0]);
        return 2;
    }
    platform_message_box_buttons buttons =
        std::strcmp(argv[3], "yesno") == 0 ? platform_message_box_buttons::yes_no : platform_message_box_buttons::ok;
    std::printf("%d\n", static_cast<int>(platform_message_box(argv[1], argv[2], buttons)));
    return 0;
}
