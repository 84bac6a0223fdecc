// Test support for the screen-model tests: every test starts and ends on the start-up
// screen (80x25 text, untouched), so tests of other files see the screen they expect.
#pragma once

#include "runtime/errors/errors.h"

#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "tests/support/runtime_fixture.h"

#include <cstdint>

// Rebuilds the 80x25 text screen exactly as start-up leaves it.
void restore_startup_screen();

class screen_test : public runtime_test {
  protected:
    void SetUp() override {
        runtime_test::SetUp();
        restore_startup_screen();
        clear_runtime_errors();
    }
    void TearDown() override {
        clear_runtime_errors();
        restore_startup_screen();
        clear_runtime_errors();
    }

    static image_record* page(int32_t number) {
        return &screen.image_table[screen.page_table.at(number)];
    }
    static uint32_t error() { return error_state.pending_error.load(); }
    static uint8_t pixel(const image_record* image, int x, int y) {
        return image->pixels[size_t(y) * image->width + size_t(x)];
    }
};
