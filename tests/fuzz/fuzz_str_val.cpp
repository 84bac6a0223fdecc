// Fuzz target for str_val: arbitrary bytes read as a number, then the value's single and
// double text forms read back. The text handed to str_val is a heap copy of exactly the
// input bytes, so any read past its end is caught by AddressSanitizer.
#include "platform/platform.h"
#include "runtime/core/number_text.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/time_base.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/event_tables.h"
#include "runtime/process/startup.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

void clear_errors() {
    error_state.pending_error = 0;
    process.event_pending = 0;
}

// A text form must read back close to the value it shows: seven (single) or fifteen
// (double) correct significant digits at least.
void check_reads_back(rt_string* text, long double value, long double relative) {
    long double back = str_val(text);
    long double tolerance = std::fabs(value) * relative + LDBL_MIN;
    if (!(std::fabs(back - value) <= tolerance)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char program_name[] = "fuzz_str_val";
    static char* argv[] = {program_name, nullptr};
    // Start-up makes the program's folder current; the fuzzer's paths are relative to ours.
    std::filesystem::path here = std::filesystem::current_path();
    build_runtime_state(1, argv);
    std::filesystem::current_path(here);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    char* copy = static_cast<char*>(std::malloc(size));
    if (size > 0) std::memcpy(copy, data, size);
    uint32_t mark = temporaries_mark();

    long double value = str_val(str_literal(copy, int32_t(size)));
    clear_errors();

    if (std::isfinite(value)) {
        (void)round_to_int64(value);
        if (std::fabs(value) <= FLT_MAX) {
            float single = float(value);
            (void)round_to_int(single);
            check_reads_back(str_from_single(single), single, 1e-6L);
        }
        if (std::fabs(value) <= DBL_MAX) {
            double real = double(value);
            (void)round_to_uint32(real);
            if (std::fabs(real) >= DBL_MIN || real == 0)
                check_reads_back(str_from_double(real), real, 1e-14L);
        }
    }

    free_temporaries_above(mark);
    clear_errors();
    std::free(copy);
    return 0;
}
