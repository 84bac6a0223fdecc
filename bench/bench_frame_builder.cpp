// build_frame on a 640x350 mode-9 page that changed since the last frame and on one that
// did not, and on the 80x25 text page (unchanged, one changed cell, a blink phase flip).
#include "runtime/core/process_flags.h"
#include "runtime/core/time_base.h"
#include "runtime/display/frame_builder.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/event_tables.h"
#include "runtime/process/startup.h"
#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"

#include <benchmark/benchmark.h>

namespace {

void ensure_state() {
    static bool built = false;
    if (built) return;
    built = true;
    static char name[] = "bench_frame_builder";
    static char* argv[] = {name, nullptr};
    build_runtime_state(1, argv);
}

// The renderer's part: take the newest frame, so slots keep turning over as in the program.
void take_frame() {
    bool changed = false;
    take_newest_frame(changed);
}

void start_mode(int32_t mode) {
    ensure_state();
    set_screen_mode(mode, 0, 0, 0, 0, 1);
    reset_frame_slots();
    frame_handshake.previous_frame_valid = 0;
    frames.build_count = 0;
    build_frame();
    take_frame();
}

void BM_mode9_changed(benchmark::State& state) {
    start_mode(9);
    image_record* page = screen.display_page.load();
    uint8_t colour = 0;
    for (auto _ : state) {
        page->pixels[12345] = colour = uint8_t((colour + 1) & 15);
        build_frame();
        take_frame();
    }
}
BENCHMARK(BM_mode9_changed)->Unit(benchmark::kMicrosecond);

void BM_mode9_unchanged(benchmark::State& state) {
    start_mode(9);
    for (auto _ : state) {
        build_frame();
        take_frame();
    }
}
BENCHMARK(BM_mode9_unchanged)->Unit(benchmark::kMicrosecond);

void BM_text_unchanged(benchmark::State& state) {
    start_mode(0);
    for (auto _ : state) {
        build_frame();
        take_frame();
    }
}
BENCHMARK(BM_text_unchanged)->Unit(benchmark::kMicrosecond);

void BM_text_one_cell_changed(benchmark::State& state) {
    start_mode(0);
    image_record* page = screen.display_page.load();
    uint8_t character = 'A';
    for (auto _ : state) {
        page->pixels[2 * 80 * 12 + 40] = character = uint8_t(character == 'A' ? 'B' : 'A');
        build_frame();
        take_frame();
    }
}
BENCHMARK(BM_text_one_cell_changed)->Unit(benchmark::kMicrosecond);

void BM_text_blink_flip(benchmark::State& state) {
    start_mode(0);
    for (auto _ : state) {
        frames.build_count += 8; // every frame in the other blink phase
        build_frame();
        take_frame();
    }
}
BENCHMARK(BM_text_blink_flip)->Unit(benchmark::kMicrosecond);

void BM_text_full_redraw(benchmark::State& state) {
    start_mode(0);
    for (auto _ : state) {
        frame_handshake.previous_frame_valid = 0; // as after a screen-mode change
        build_frame();
        take_frame();
    }
}
BENCHMARK(BM_text_full_redraw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
