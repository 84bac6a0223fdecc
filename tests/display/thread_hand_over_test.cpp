// The display layer's meeting points between threads, run for real on several threads (and
// under the thread checker by scripts/tsan.sh): frames handed from the builder to the
// renderer while it reads them, and keys handed from the window thread to the program
// thread while the display thread keeps the lock keys in step.
#include "display_test_support.h"

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/time_base.h"
#include "runtime/display/key_buffer.h"
#include "runtime/display/keyboard.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/event_tables.h"

#include "runtime/process/key_wait.h"
#include "runtime/screen/screen_tables.h"
#include "tests/support/test_keys.h"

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
    std::lock_guard<std::mutex> guard(frames.frame_slot_lock);
    slot_census census;
    for (const frame_slot& slot : frames.frame_slots) {
        census.shown += slot.state == FRAME_SHOWN;
        census.building += slot.state == FRAME_BUILDING;
    }
    return census;
}

TEST_F(frame_builder_test, frames_pass_to_the_renderer_whole_while_it_draws_them) {
    show(test_page::indexed(640, 350, 9, 4));
    std::atomic<bool> done{false};

    // The renderer on its own thread, as on the window thread: takes the newest frame and
    // reads all of it while the builder goes on with the next ones.
    int frames_seen = 0;
    int torn_frames = 0;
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
            // Shown frames only get newer and are whole: one colour of the palette all over.
            bool whole = slot->number > last_number && slot->width == 640 && slot->height == 350;
            const uint32_t first = slot->pixels[0];
            bool known = false;
            for (int c = 1; c < 16; ++c)
                known = known || first == screen_tables.vga_palette[c];
            for (int i = 0; whole && i < 640 * 350; ++i)
                whole = slot->pixels[i] == first;
            if (!whole || !known) ++torn_frames;
            last_number = slot->number;
            ++frames_seen;
        }
    });

    // The page changes between passes, every pass a new colour.
    for (int i = 0; i < FRAME_BUILDS; ++i) {
        std::memset(page.pixels.data(), i % 15 + 1, page.pixels.size());
        build_frame();
        std::this_thread::yield();
    }
    done = true;
    renderer.join();

    EXPECT_GT(frames_seen, 0);
    EXPECT_EQ(torn_frames, 0);
    EXPECT_EQ(census_faults, 0);
    EXPECT_TRUE(headless.boxes.empty()) << headless.boxes.front().text; // never short of slots
}

class key_threads_test : public runtime_test {
  protected:
    void SetUp() override {
        runtime_test::SetUp();
        headless.keyboard = {};
        init_keyboard_state();
        keyboard.program_paused = 0;
        process.exit_requested = 0;
        process.event_pending = 0;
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
        tap_character(uint8_t(c));
    }
    program.join();
    done = true;
    display.join();

    EXPECT_EQ(received, typed);
    EXPECT_EQ(key_buffer_count(), 0);
    EXPECT_EQ(process.exit_requested.load(), 0);
    EXPECT_EQ(error_state.pending_error.load(), 0u);
}

} // namespace
