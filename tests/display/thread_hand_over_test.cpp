// The display layer's two meeting points between threads, run for real on three threads
// (and under the thread checker by scripts/tsan.sh): frames handed from the builder to the
// renderer while the program draws, and keys handed from the window thread to the program
// thread while the display thread keeps the lock keys in step.
#include "display_test_support.h"

#include "platform/platform.h"
#include "runtime/core/startup.h"
#include "runtime/display/keyboard.h"
#include "runtime/errors/errors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int FRAME_BUILDS = 300;

struct slot_census {
    int shown = 0;
    int building = 0;
};

slot_census count_slots() {
    std::lock_guard<std::mutex> guard(frame_slot_lock);
    slot_census census;
    for (const frame_slot& slot : frame_slots) {
        census.shown += slot.state == FRAME_SHOWN;
        census.building += slot.state == FRAME_BUILDING;
    }
    return census;
}

TEST_F(frame_builder_test, frames_pass_to_the_renderer_whole_while_the_program_draws) {
    show(test_page::indexed(640, 350, 9, 4));
    // The palette's first 16 colours are all different, so each frame pixel tells which
    // colour index the builder saw.
    std::atomic<bool> done{false};

    std::thread program([&] {
        // Draws whole pages of one colour after another, as a redraw does.
        for (uint8_t colour = 1; !done.load(); colour = uint8_t(colour % 15 + 1))
            std::memset(page.pixels.data(), colour, page.pixels.size());
    });

    int frames_seen = 0;
    int bad_frames = 0;
    int census_faults = 0;
    int64_t last_number = 0;
    std::thread renderer([&] {
        while (!done.load()) {
            bool changed = false;
            const frame_slot* slot = take_newest_frame(changed);
            const slot_census census = count_slots();
            if (census.shown > 1 || census.building > 1) ++census_faults;
            if (slot == nullptr || !changed) {
                std::this_thread::yield();
                continue;
            }
            // Shown frames only ever get newer, and are whole 640x350 frames of palette
            // colours (a page caught in the middle of a redraw may mix two of them).
            if (slot->number <= last_number || slot->width != 640 || slot->height != 350)
                ++bad_frames;
            last_number = slot->number;
            for (int i = 0; i < 640 * 350; i += 997) {
                const uint32_t pixel = slot->pixels[i];
                bool known = false;
                for (int c = 0; c < 16; ++c)
                    known = known || pixel == vga_palette[c];
                if (!known) {
                    ++bad_frames;
                    break;
                }
            }
            ++frames_seen;
        }
    });

    for (int i = 0; i < FRAME_BUILDS; ++i) {
        build_frame();
        std::this_thread::yield();
    }
    done = true;
    program.join();
    renderer.join();

    EXPECT_GT(frames_seen, 0);
    EXPECT_EQ(bad_frames, 0);
    EXPECT_EQ(census_faults, 0);
    EXPECT_TRUE(headless.boxes.empty()) << headless.boxes.front().text; // never short of slots
}

class key_threads_test : public runtime_test {
  protected:
    void SetUp() override {
        runtime_test::SetUp();
        headless.keyboard = {};
        init_keyboard_state();
        program_paused = 0;
        exit_requested = 0;
        event_pending = 0;
    }
    void TearDown() override {
        headless.keyboard = {};
        init_keyboard_state();
    }
};

TEST_F(key_threads_test, keys_typed_on_the_window_thread_reach_the_program_thread_in_order) {
    std::string typed;
    for (int i = 0; i < 600; ++i)
        typed += char('a' + (i * 7) % 26);

    std::atomic<bool> done{false};
    // The display thread toggles Caps Lock in the system and follows it, through the same
    // key handlers the window thread is in.
    std::thread display([&] {
        for (int pass = 0; !done.load(); ++pass) {
            headless.keyboard.caps_lock_on = (pass / 3) % 2 != 0;
            sync_lock_keys();
            std::this_thread::yield();
        }
    });

    std::string received;
    std::thread program([&] {
        while (received.size() < typed.size()) {
            const uint32_t mark = temporaries_mark();
            const rt_string* key = input_chars(1, 0, 0);
            if (key->length == 1) received += char(key->data[0]);
            free_temporaries_above(mark);
        }
    });

    for (const char c : typed) {
        // Typed no faster than the program reads, so that no key is dropped.
        while (key_buffer_count() >= 15)
            std::this_thread::yield();
        char_key_event(uint8_t(c), 1, 0);
        char_key_event(uint8_t(c), 0, 0);
    }
    program.join();
    done = true;
    display.join();

    EXPECT_EQ(received, typed);
    EXPECT_EQ(key_buffer_count(), 0);
    EXPECT_EQ(exit_requested.load(), 0);
    EXPECT_EQ(pending_error.load(), 0u);
}

} // namespace
