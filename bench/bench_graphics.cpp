// Cost of the drawing the drill does for each reading: one micrometer-like scene of lines,
// relative lines, filled boxes and block placements on a 640x350 mode-9 page under the
// drill's window.
#include "runtime/core/process_flags.h"
#include "runtime/core/time_base.h"
#include "runtime/core/variables.h"
#include "runtime/errors/key_traps.h"
#include "runtime/graphics/blocks.h"
#include "runtime/graphics/lines.h"
#include "runtime/process/event_tables.h"
#include "runtime/process/startup.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t ABSOLUTE_WITH_COLOUR = 9;
constexpr uint32_t RELATIVE_WITH_COLOUR = 15;
constexpr int32_t LINE = 0, FILLED = 2;
constexpr int32_t PSET = 1, XOR = 0;

struct scene_blocks {
    std::vector<int16_t> digits = std::vector<int16_t>(10 * 80); // ten 10x16 digit images
    std::vector<int16_t> band = std::vector<int16_t>(4000);      // the ruled band
    array_view_record digit_views[10];
    array_view_record band_view;
};

// A mode-9 page as write and read page, with the drill's window, once per program.
scene_blocks& prepare_page() {
    static scene_blocks* blocks = nullptr;
    if (blocks != nullptr) return *blocks;
    static char program_name[] = "bench_graphics";
    static char* argv[] = {program_name, nullptr};
    build_runtime_state(1, argv);
    const int32_t handle = create_image(640, 350, 9, 1);
    if (handle >= -1) std::abort();
    set_write_page(handle);
    set_read_page(handle);
    set_window_coords(0, 110, 640, -240, 3);

    blocks = new scene_blocks;
    // Digit images: small patterns captured from the page, as the drill captures glyphs.
    for (int d = 0; d < 10; ++d) {
        fill_pixel_box(0, 0, 639, 349, 0);
        draw_line(2, -230, 8, -216, uint32_t(d + 1), LINE, 0, ABSOLUTE_WITH_COLOUR);
        draw_line(2, -216, 8, -230, 15, LINE, 0, ABSOLUTE_WITH_COLOUR);
        array_view(reinterpret_cast<uint8_t*>(blocks->digits.data() + d * 80), 160,
                   &blocks->digit_views[d]);
        get_block(0, -240, 9, 15, &blocks->digit_views[d], 0, 2);
    }
    // The ruled band: a ladder of short lines, 60 pixels wide and 60 high.
    fill_pixel_box(0, 0, 639, 349, 0);
    for (int i = 0; i <= 20; ++i)
        draw_line(0, float(-30 + 3 * i), i % 5 == 0 ? 30.0f : 15.0f, float(-30 + 3 * i), 15, LINE,
                  0, ABSOLUTE_WITH_COLOUR);
    array_view(reinterpret_cast<uint8_t*>(blocks->band.data()), 8000, &blocks->band_view);
    get_block(0, -30, 60, 30, &blocks->band_view, 0, 0);
    fill_pixel_box(0, 0, 639, 349, 0);
    return *blocks;
}

// One redraw of the micrometer: frame, anvil, spindle, sleeve scale, thimble with bevels,
// ruled band and numbers.
void draw_scene(scene_blocks& blocks, int setting) {
    fill_pixel_box(0, 0, 639, 349, 0);
    const float thimble_x = 300.0f + float(setting % 100);
    // Frame: a bow of filled boxes and outline lines.
    draw_line(60, 20, 100, 100, 8, FILLED, 0, ABSOLUTE_WITH_COLOUR);
    draw_line(60, 80, 260, 100, 8, FILLED, 0, ABSOLUTE_WITH_COLOUR);
    draw_line(240, 20, 270, 100, 8, FILLED, 0, ABSOLUTE_WITH_COLOUR);
    draw_line(60, 20, 60, 100, 15, LINE, 0, ABSOLUTE_WITH_COLOUR);
    draw_line(0, 0, 200, 0, 15, LINE, 0, RELATIVE_WITH_COLOUR);
    draw_line(0, 0, 0, -80, 15, LINE, 0, RELATIVE_WITH_COLOUR);
    // Anvil and spindle.
    draw_line(100, -10, 130, 10, 7, FILLED, 0, ABSOLUTE_WITH_COLOUR);
    draw_line(130, -10, thimble_x - 60, 10, 7, FILLED, 0, ABSOLUTE_WITH_COLOUR);
    // Sleeve with its scale: a long axis line and a tick per half millimetre.
    draw_line(270, -25, thimble_x, 25, 7, FILLED, 0, ABSOLUTE_WITH_COLOUR);
    draw_line(270, 0, thimble_x, 0, 0, LINE, 0, ABSOLUTE_WITH_COLOUR);
    for (int i = 0; i < 24; ++i) {
        const float x = 275.0f + 5.0f * float(i);
        if (x > thimble_x) break;
        draw_line(x, 0, 0, i % 2 == 0 ? -8.0f : 8.0f, 0, LINE, 0, ABSOLUTE_WITH_COLOUR | 2);
    }
    // Thimble: body, bevel lines (relative) and the ruled band.
    draw_line(thimble_x, -32, thimble_x + 120, 32, 7, FILLED, 0, ABSOLUTE_WITH_COLOUR);
    draw_line(thimble_x, -32, thimble_x + 20, -40, 15, LINE, 0, ABSOLUTE_WITH_COLOUR);
    for (int i = 0; i < 6; ++i) {
        draw_line(0, 0, 20, 3, 15, LINE, 0, RELATIVE_WITH_COLOUR);
        draw_line(0, 0, 20, -3, 8, LINE, 0, RELATIVE_WITH_COLOUR);
    }
    draw_line(thimble_x + 120, -40, thimble_x + 200, 40, 8, FILLED, 0, ABSOLUTE_WITH_COLOUR);
    put_block(thimble_x + 2, -30, &blocks.band_view, XOR, 0, 0);
    // Numbers of the sleeve and the thimble.
    for (int i = 0; i < 12; ++i)
        put_block(272.0f + 10.0f * float(i), -60, &blocks.digit_views[(setting + i) % 10], PSET, 0,
                  0);
    for (int i = 0; i < 4; ++i)
        put_block(thimble_x + 70, -30.0f + 16.0f * float(i),
                  &blocks.digit_views[(setting / 10 + i) % 10], PSET, 0, 0);
}

void BM_micrometer_scene(benchmark::State& state) {
    scene_blocks& blocks = prepare_page();
    int setting = 0;
    for (auto _ : state) {
        draw_scene(blocks, setting++);
        benchmark::DoNotOptimize(screen.write_page->pixels[240 * 640 + 300]);
    }
}
BENCHMARK(BM_micrometer_scene)->Unit(benchmark::kMicrosecond);

void BM_long_diagonal_line(benchmark::State& state) {
    prepare_page();
    for (auto _ : state)
        draw_line(0, -240, 640, 110, 9, LINE, 0, ABSOLUTE_WITH_COLOUR);
}
BENCHMARK(BM_long_diagonal_line);

void BM_full_page_filled_box(benchmark::State& state) {
    prepare_page();
    for (auto _ : state)
        draw_line(0, -240, 640, 110, 1, FILLED, 0, ABSOLUTE_WITH_COLOUR);
}
BENCHMARK(BM_full_page_filled_box);

void BM_put_digit_block(benchmark::State& state) {
    scene_blocks& blocks = prepare_page();
    for (auto _ : state)
        put_block(100, 0, &blocks.digit_views[3], PSET, 0, 0);
}
BENCHMARK(BM_put_digit_block);

void BM_get_band_block(benchmark::State& state) {
    scene_blocks& blocks = prepare_page();
    for (auto _ : state)
        get_block(0, -30, 60, 30, &blocks.band_view, 0, 0);
}
BENCHMARK(BM_get_band_block);

} // namespace

BENCHMARK_MAIN();
