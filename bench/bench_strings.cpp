// Cost of the string layer in the program body's steady state: creating temporaries,
// assigning them to variables and releasing them after each statement. Every system
// allocation of the string layer is counted by the layer itself; operator new is
// replaced here so that any other heap use inside the timed loops shows up too.
#include "runtime/core/process_flags.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/string_ops.h"
#include "runtime/core/time_base.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/event_tables.h"
#include "runtime/process/startup.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<uint64_t> operator_new_calls{0};

void* counted_new(size_t size) {
    operator_new_calls.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(size_t size) {
    return counted_new(size);
}
void* operator new[](size_t size) {
    return counted_new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

namespace {

void ensure_runtime() {
    static bool built = false;
    if (built) return;
    built = true;
    static char name[] = "bench_strings";
    static char* argv[] = {name, nullptr};
    build_runtime_state(1, argv);
}

uint64_t heap_allocations() {
    return operator_new_calls.load(std::memory_order_relaxed) +
           string_storage_info().system_allocations;
}

rt_string* variable_holding(const char* text) {
    rt_string* s = str_new(0, false);
    str_assign(s, str_from_cstr(text));
    return s;
}

// Runs `statement` (which must release its own temporaries) a while to reach the steady
// state, then times it and reports the heap allocations made while timing.
template <typename Statement> void run_steady(benchmark::State& state, Statement statement) {
    ensure_runtime();
    for (int i = 0; i < 10000; ++i)
        statement();
    uint64_t before = heap_allocations();
    for (auto _ : state)
        statement();
    uint64_t made = heap_allocations() - before;
    state.counters["heap_allocations"] = static_cast<double>(made);
    state.SetItemsProcessed(state.iterations());
}

void create_and_release_temporary(benchmark::State& state) {
    run_steady(state, [] {
        uint32_t mark = temporaries_mark();
        rt_string* t = str_new(16, true);
        benchmark::DoNotOptimize(t->data);
        free_temporaries_above(mark);
    });
}

void assign_temporary_to_variable(benchmark::State& state) {
    static rt_string* variable = nullptr;
    run_steady(state, [] {
        if (variable == nullptr) variable = variable_holding("start");
        uint32_t mark = temporaries_mark();
        rt_string* t = str_new(12, true);
        std::memcpy(t->data, "twelve chars", 12);
        str_assign(variable, t); // taken over: no characters move
        free_temporaries_above(mark);
    });
}

void assign_literal_to_variable(benchmark::State& state) {
    static rt_string* variable = nullptr;
    static int turn = 0;
    run_steady(state, [] {
        if (variable == nullptr) variable = variable_holding("");
        uint32_t mark = temporaries_mark();
        // Alternating lengths: copied in place, within the spare bytes.
        str_assign(variable, (++turn & 1) != 0 ? str_literal("MISURA DA IMPOSTARE:", 20)
                                               : str_literal("RISPOSTA", 8));
        free_temporaries_above(mark);
    });
}

void statement_with_string_functions(benchmark::State& state) {
    static rt_string* name = nullptr;
    static rt_string* line = nullptr;
    run_steady(state, [] {
        if (name == nullptr) {
            name = variable_holding("  mario rossi  ");
            line = variable_holding("");
        }
        uint32_t mark = temporaries_mark();
        rt_string* trimmed = str_rtrim(str_ltrim(str_upper(str_concat(name, str_space(1)))));
        rt_string* joined = str_concat(str_literal("STUDENTE: ", 10), trimmed);
        str_assign(line, str_concat(joined, str_mid(str_chr(65), 1, 1, true)));
        benchmark::DoNotOptimize(str_equal(line, name));
        free_temporaries_above(mark);
    });
}

} // namespace

BENCHMARK(create_and_release_temporary);
BENCHMARK(assign_temporary_to_variable);
BENCHMARK(assign_literal_to_variable);
BENCHMARK(statement_with_string_functions);

BENCHMARK_MAIN();
