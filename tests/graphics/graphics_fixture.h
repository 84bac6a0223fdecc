// A fresh image of a given mode as write and read page for each graphics test, with
// helpers to look at its pixels.
#pragma once

#include "runtime/errors/errors.h"

#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "tests/support/runtime_fixture.h"

#include <cstdint>

class graphics_page_test : public runtime_test {
  protected:
    // Makes a width x height image of `mode` the write and read page.
    void use_page(int32_t width, int32_t height, int32_t mode) {
        release_page();
        handle_ = create_image(width, height, mode, 1);
        ASSERT_LT(handle_, -1);
        set_write_page(handle_);
        set_read_page(handle_);
        ASSERT_EQ(error_state.pending_error.load(), 0u);
    }
    void SetUp() override {
        runtime_test::SetUp();
        use_page(640, 350, 9); // the drill's page
    }
    void TearDown() override {
        clear_runtime_errors();
        release_page();
    }

    image_record& page() { return *screen.write_page; }
    uint8_t pixel(int32_t x, int32_t y) { return page().pixels[size_t(y) * page().width + x]; }
    uint32_t word(int32_t x, int32_t y) {
        return reinterpret_cast<uint32_t*>(page().pixels)[size_t(y) * page().width + x];
    }
    // Pixels of the page that are not 0.
    int32_t lit_pixels() {
        int32_t count = 0;
        const size_t total = size_t(page().width) * page().height * page().bytes_per_pixel;
        for (size_t i = 0; i < total; ++i)
            count += page().pixels[i] != 0;
        return count;
    }
    // Lit pixels inside the inclusive rectangle.
    int32_t lit_in(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        int32_t count = 0;
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x)
                count += pixel(x, y) != 0;
        return count;
    }
    // Fills the page with a pattern of every colour, so that actions have something to
    // combine with.
    void fill_with_pattern() {
        for (int32_t y = 0; y < page().height; ++y)
            for (int32_t x = 0; x < page().width; ++x)
                page().pixels[size_t(y) * page().width + x] =
                    uint8_t((x * 7 + y * 3) & page().colour_mask);
    }

  private:
    void release_page() {
        if (handle_ >= -1) return;
        free_image(handle_, 1);
        handle_ = 0;
    }
    int32_t handle_ = 0;
};
