// Cost of the printer page on the program thread and of handing a full page to the
// printing service (the palette conversion the display thread does before CUPS takes
// over; the CUPS side is timed by the end-to-end printing tests).
#include "platform/headless/headless.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/time_base.h"
#include "runtime/errors/key_traps.h"
#include "runtime/printer/printer.h"
#include "runtime/process/event_tables.h"
#include "runtime/process/startup.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void prepare_runtime() {
    static bool built = false;
    if (built) return;
    built = true;
    static char program_name[] = "bench_printer";
    static char* argv[] = {program_name, nullptr};
    build_runtime_state(1, argv);
    headless.keep_printed_pages = false; // counted, not kept
}

// One report line of the drill's length, printed and ended; every 60th sends a page.
void BM_printer_line(benchmark::State& state) {
    prepare_runtime();
    const std::string line = "Misura impostata 12.34 mm   Misura letta 12.34 mm   giusta";
    for (auto _ : state) {
        uint32_t mark = temporaries_mark();
        printer_print_string(str_literal(line.data(), int32_t(line.size())), 0);
        printer_print_string(strings.empty_string, 1);
        free_temporaries_above(mark);
    }
    state.counters["pages"] = double(headless.pages_printed);
}
BENCHMARK(BM_printer_line);

// One whole page through its palette into colour words and out to the service.
void BM_send_printer_page(benchmark::State& state) {
    prepare_runtime();
    printer_print_string(strings.empty_string, 1); // the page exists
    for (auto _ : state)
        send_printer_page(printer.printer_page);
}
BENCHMARK(BM_send_printer_page)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
