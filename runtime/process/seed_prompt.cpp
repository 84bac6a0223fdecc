// The line editor behind the seed prompt: echoes what is typed at the text cursor and
// waits for keys like the other key waits (asleep until a key or another sign comes,
// servicing events between).
#include "runtime/process/seed_prompt.h"

#include "runtime/core/rt_string.h"
#include "runtime/display/key_buffer.h"
#include "runtime/process/statement_hook.h"
#include "runtime/screen/text_output.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr char seed_prompt[] = "Random-number seed (-32768 to 32767)? ";
constexpr int key_enter = 13;
constexpr int key_backspace = 8;
constexpr char cursor_left = 29;
constexpr size_t max_typed = 6; // "-32768"

void print_text(const char* text, int32_t length) {
    uint32_t mark = temporaries_mark();
    print_string(str_literal(text, length), 0);
    free_temporaries_above(mark);
}

// The next key's first character, or -1 when the process is stopping.
int wait_for_key() {
    for (;;) {
        const uint64_t activity = key_activity_mark();
        uint32_t mark = temporaries_mark();
        rt_string* key = inkey();
        int c = (key != nullptr && key->length > 0) ? key->data[0] : -2;
        if (key != nullptr && key->length == 2 && c == 0) c = -2; // extended keys: ignored
        free_temporaries_above(mark);
        if (c >= 0) return c;
        if (process.stop_requested.load() != 0) return -1;
        if (process.event_pending.load() != 0) statement_hook(0, 0, nullptr);
        wait_for_key_activity(activity, 100);
    }
}

// The typed text as a 16-bit value; false when it is not a whole number in range.
bool typed_value(const std::string& typed, int16_t& value) {
    size_t digits_from = (!typed.empty() && typed[0] == '-') ? 1 : 0;
    if (typed.size() == digits_from) return false;
    long number = 0;
    for (size_t i = digits_from; i < typed.size(); ++i)
        number = number * 10 + (typed[i] - '0');
    if (digits_from == 1) number = -number;
    if (number < -32768 || number > 32767) return false;
    value = int16_t(number);
    return true;
}

} // namespace

bool ask_seed_from_user(int16_t& seed) {
    for (;;) {
        print_text(seed_prompt, int32_t(std::strlen(seed_prompt)));
        std::string typed;
        for (;;) {
            int c = wait_for_key();
            if (c < 0) return false;
            if (c == key_enter) break;
            if (c == key_backspace) {
                if (typed.empty()) continue;
                typed.pop_back();
                const char erase[] = {cursor_left, ' ', cursor_left};
                print_text(erase, 3);
                continue;
            }
            bool accepted = (c >= '0' && c <= '9') || (c == '-' && typed.empty());
            if (!accepted || typed.size() >= max_typed) continue;
            typed.push_back(char(c));
            char echo = char(c);
            print_text(&echo, 1);
        }
        print_newline();
        if (typed_value(typed, seed)) return true;
    }
}
