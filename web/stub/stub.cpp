// A stand-in program for developing and testing the page before the real program runs
// in the browser. One blocking program thread, as the real one has: it draws frames,
// shows the last key, asks a Yes/No question, prints pages and ends, all through the
// same page calls and exported functions the real program's web backend uses.
//
// Keys: every press and release is shown; F1 asks "Vuoi uscire?" (Yes ends after printing a page,
// No goes on); P prints a page.
//
// The last key is drawn as four rows of 16 cells in the 640x350 frame, one cell per
// bit, most significant first, white for 1: row 0 the character's code point, row 1 the
// key id, row 2 the flags, row 3 whether it was a press and the count of key events
// seen (presses and releases).
#include <emscripten.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct KeyEvent {
    int down = 0;
    int key_id = 0;
    int code_point = 0;
    int flags = 0;
};

// Everything the main thread hands the program thread, under one lock.
struct Inbox {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<KeyEvent> keys;
    int answer = 0;
    bool frame_shown = true;
};

Inbox inbox;

constexpr int key_id_f1 = 1;
constexpr int answer_yes = 2;

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

void fill(Frame& f, int x0, int y0, int w, int h, uint32_t rgb) {
    for (int y = y0; y < y0 + h && y < f.height; ++y)
        for (int x = x0; x < x0 + w && x < f.width; ++x) {
            uint8_t* p = &f.rgba[(static_cast<size_t>(y) * f.width + x) * 4];
            p[0] = static_cast<uint8_t>(rgb >> 16);
            p[1] = static_cast<uint8_t>(rgb >> 8);
            p[2] = static_cast<uint8_t>(rgb);
            p[3] = 255;
        }
}

void draw_bits(Frame& f, int row, uint32_t value) {
    for (int bit = 0; bit < 16; ++bit) {
        bool on = (value >> (15 - bit)) & 1;
        fill(f, 16 + bit * 32, 16 + row * 32, 28, 28, on ? 0xFFFFFF : 0x303030);
    }
}

// Hands the frame to the page and waits until it has been copied out, so the buffer is
// never rewritten while the page reads it.
void show(const Frame& f) {
    {
        std::lock_guard<std::mutex> hold(inbox.lock);
        inbox.frame_shown = false;
    }
    MAIN_THREAD_ASYNC_EM_ASM({ Module.bridge.frame($0, $1, $2); }, f.rgba.data(), f.width,
                             f.height);
    std::unique_lock<std::mutex> hold(inbox.lock);
    inbox.changed.wait(hold, [] { return inbox.frame_shown; });
}

KeyEvent next_key() {
    std::unique_lock<std::mutex> hold(inbox.lock);
    inbox.changed.wait(hold, [] { return !inbox.keys.empty(); });
    KeyEvent k = inbox.keys.front();
    inbox.keys.pop_front();
    return k;
}

bool ask_yes_no(const char* caption, const char* text) {
    {
        std::lock_guard<std::mutex> hold(inbox.lock);
        inbox.answer = 0;
    }
    MAIN_THREAD_ASYNC_EM_ASM({ Module.bridge.messageBox($0, $1, 1); }, caption, text);
    std::unique_lock<std::mutex> hold(inbox.lock);
    inbox.changed.wait(hold, [] { return inbox.answer != 0; });
    return inbox.answer == answer_yes;
}

// A 640x960 white page with black bars for lines of text; the page owns its buffer.
void print_page(int number) {
    constexpr int width = 640;
    constexpr int height = 960;
    auto* rgba = static_cast<uint8_t*>(std::malloc(size_t{width} * height * 4));
    if (!rgba) return;
    std::memset(rgba, 255, size_t{width} * height * 4);
    for (int line = 0; line < 10 + number; ++line)
        for (int y = 32 + line * 32; y < 32 + line * 32 + 12; ++y)
            for (int x = 48; x < 48 + 40 * (line % 7 + 4) && x < width; ++x) {
                uint8_t* p = rgba + (static_cast<size_t>(y) * width + x) * 4;
                p[0] = p[1] = p[2] = 0;
            }
    MAIN_THREAD_ASYNC_EM_ASM({ Module.bridge.printedPage($0, $1, $2, 0); }, rgba, width, height);
}

void program() {
    Frame start{640, 400, std::vector<uint8_t>(640 * 400 * 4)};
    fill(start, 0, 0, 640, 400, 0x0000AA);
    show(start);

    Frame screen{640, 350, std::vector<uint8_t>(640 * 350 * 4)};
    int seen = 0;
    int pages = 0;
    for (;;) {
        KeyEvent k = next_key();
        ++seen;
        fill(screen, 0, 0, 640, 350, 0x000000);
        draw_bits(screen, 0, static_cast<uint32_t>(k.code_point));
        draw_bits(screen, 1, static_cast<uint32_t>(k.key_id));
        draw_bits(screen, 2, static_cast<uint32_t>(k.flags));
        draw_bits(screen, 3, static_cast<uint32_t>((k.down << 15) | (seen & 0x7FFF)));
        show(screen);
        if (!k.down) continue;
        if (k.key_id == key_id_f1) {
            if (ask_yes_no("Micrometro", "Vuoi uscire?\nLe pagine stampate restano.")) break;
        } else if (k.code_point == 'p' || k.code_point == 'P') {
            print_page(++pages);
        }
    }
    print_page(++pages);
    MAIN_THREAD_ASYNC_EM_ASM({ Module.bridge.ended(); });
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_key_event(int down, int key_id, int code_point, int flags) {
    {
        std::lock_guard<std::mutex> hold(inbox.lock);
        inbox.keys.push_back(KeyEvent{down, key_id, code_point, flags});
    }
    inbox.changed.notify_all();
}

EMSCRIPTEN_KEEPALIVE void web_message_box_answer(int answer) {
    {
        std::lock_guard<std::mutex> hold(inbox.lock);
        inbox.answer = answer;
    }
    inbox.changed.notify_all();
}

EMSCRIPTEN_KEEPALIVE void web_frame_shown() {
    {
        std::lock_guard<std::mutex> hold(inbox.lock);
        inbox.frame_shown = true;
    }
    inbox.changed.notify_all();
}
}

// The browser's main thread must get back to its event loop: the program runs on a
// thread of its own and main returns at once (the runtime stays alive).
int main() {
    std::thread(program).detach();
    return 0;
}
