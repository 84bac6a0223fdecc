// Prints the Linux platform's keyboard state as one line of 0/1 flags:
// caps num scroll lshift rshift lctrl rctrl lalt ralt scroll_key
#include "platform/platform.h"

#include <cstdio>

int main() {
    platform_keyboard_state k = platform_read_keyboard();
    std::printf("%d %d %d %d %d %d %d %d %d %d\n", k.caps_lock_on, k.num_lock_on, k.scroll_lock_on,
                k.left_shift_held, k.right_shift_held, k.left_ctrl_held, k.right_ctrl_held,
                k.left_alt_held, k.right_alt_held, k.scroll_lock_key_held);
    return 0;
}
