// The full redraw of the reading screen that follows every setting key (cleared page,
// status and instruction lines, the measurement, the micrometer), on the real runtime and
// the drill's own start-up, headless. A second case adds the frame the display thread
// then builds from the page, which is all the work one key costs before the window. The
// explanation screen after a wrong reading is measured the same two ways beside it.
#include "drill/drill.h"
#include "drill/drill_state.h"
#include "platform/headless/headless.h"
#include "runtime/core/number_text.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/time_base.h"
#include "runtime/display/frame_builder.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/event_tables.h"
#include "runtime/process/startup.h"

#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/image.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The runtime as start-up builds it, then the drill's start-up (mode 9, digit images,
// ruled band) and a reading in progress, once per program.
void ensure_reading() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    static char name[] = "bench_reading_redraw";
    static char* argv[] = {name, nullptr};
    launch.start_up_waits_for_second = false; // no time base is read here
    build_runtime_state(1, argv);
    drill_startup();
    drill.reading_number = 3;
    drill.right_count = 1;
    drill.wrong_count = 1;
    drill.target_value = 12.34f;
    str_assign(drill.target_text, str_from_single(drill.target_value));
    if (error_is_pending()) {
        std::fprintf(stderr, "drill start-up raised error %d\n", int(error_state.pending_error));
        std::exit(1);
    }
}

// The next setting, as the "+" key steps it: every hundredth of every millimetre in turn.
void step_setting() {
    drill.setting_hundredths += 1;
    if (drill.setting_hundredths > 99) {
        drill.setting_hundredths = 0;
        drill.setting_mm = drill.setting_mm >= 23 ? 1 : drill.setting_mm + 1;
    }
}

void BM_reading_full_redraw(benchmark::State& state) {
    ensure_reading();
    drill.setting_mm = 1;
    drill.setting_hundredths = 0;
    for (auto _ : state) {
        step_setting();
        draw_reading_screen();
    }
    if (error_is_pending()) state.SkipWithError("the redraw raised an error");
}
BENCHMARK(BM_reading_full_redraw)->Unit(benchmark::kMicrosecond);

void BM_reading_redraw_and_frame(benchmark::State& state) {
    ensure_reading();
    reset_frame_slots();
    frame_handshake.previous_frame_valid = 0;
    drill.setting_mm = 1;
    drill.setting_hundredths = 0;
    for (auto _ : state) {
        step_setting();
        draw_reading_screen();
        build_frame();
        bool changed = false;
        take_newest_frame(changed);
    }
    if (error_is_pending()) state.SkipWithError("the redraw raised an error");
}
BENCHMARK(BM_reading_redraw_and_frame)->Unit(benchmark::kMicrosecond);

// The explanation screen shown after a wrong reading: the texts, the micrometer at the
// measurement and its three parts picked out; the wrong answers cycle through a millimetre
// off, the half millimetre forgotten and the thimble off, over every measurement.
void BM_explanation_screen(benchmark::State& state) {
    ensure_reading();
    int32_t target = 100;
    int kind = 0;
    for (auto _ : state) {
        target = target >= 2398 ? 100 : target + 1;
        const int32_t answer = kind == 0 ? target - 100 : kind == 1 ? target - 50 : target - 3;
        kind = (kind + 1) % 3;
        draw_explanation(target, answer < 0 ? 0 : answer, false, false);
    }
    if (error_is_pending()) state.SkipWithError("the explanation raised an error");
}
BENCHMARK(BM_explanation_screen)->Unit(benchmark::kMicrosecond);

void BM_explanation_screen_and_frame(benchmark::State& state) {
    ensure_reading();
    reset_frame_slots();
    frame_handshake.previous_frame_valid = 0;
    int32_t target = 100;
    for (auto _ : state) {
        target = target >= 2398 ? 100 : target + 1;
        draw_explanation(target, target - 50, false, false);
        build_frame();
        bool changed = false;
        take_newest_frame(changed);
    }
    if (error_is_pending()) state.SkipWithError("the explanation raised an error");
}
BENCHMARK(BM_explanation_screen_and_frame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
