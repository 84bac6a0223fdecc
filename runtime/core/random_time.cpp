// The emulated PC's chance and time: a 24-bit linear congruential generator and the time
// of day at 18.2 ticks a second, both resting on the start-up time base.
#include "runtime/core/random_time.h"

#include "runtime/core/error_record.h"
#include "runtime/core/number_text.h"
#include "runtime/core/time_base.h"

#include <cstring>

random_numbers_record random_numbers;

// Assigning a fresh record also puts the ask_seed hook back to its start value.
void reset_random_numbers() {
    random_numbers = random_numbers_record{};
}

namespace {
constexpr uint32_t day_length_ms = 86400000;

// Copies the bytes because reading a value through a pointer of another type is undefined in C++.
template <typename To, typename From> To bits_of(From value) {
    static_assert(sizeof(To) == sizeof(From));
    To bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
constexpr float state_scale = 16777216.0f; // 2^24: state / scale lies in [0, 1)
} // namespace

float rnd_next(float x, bool x_given) {
    if (error_is_pending()) return 0.0f;
    if (!x_given) x = 1.0f;
    if (x == 0.0f)
        return float(random_numbers.rnd_state) / state_scale; // the previous number again
    if (x < 0.0f) {
        uint32_t bits = bits_of<uint32_t>(x);
        // A negative x reseeds from its own bits, so the same x gives the same number each time.
        // For -1 the bits are 0xBF800000 and the state becomes 0x800000 + 0xBF = 0x8000BF. The sum
        // may pass 24 bits; the mask in the next step brings it back.
        random_numbers.rnd_state = (bits & 0xFFFFFF) + (bits >> 24);
    }
    random_numbers.rnd_state = (random_numbers.rnd_state * 16598013u + 12820163u) & 0xFFFFFF;
    return float(random_numbers.rnd_state) / state_scale;
}

// Replaces the upper two bytes of the state and keeps a low byte. Form 1 keeps the current one, so
// the result depends on the numbers drawn before; form 3 takes the start state's, so a seed always
// gives the same sequence. Other forms ask for a number, and the state stays as it is when there
// is no hook or it returns false.
void randomize_seed(double seed, int form) {
    if (error_is_pending()) return;
    if (form == 1 || form == 3) {
        uint32_t high = uint32_t(bits_of<uint64_t>(seed) >> 32);
        high ^= high >> 16;
        uint32_t low_byte =
            (form == 1 ? random_numbers.rnd_state : random_numbers.rnd_start_state) & 0xFF;
        // For seed 1.0 the high word 0x3FF00000 folds to 0x3FF03FF0, and its low 16 bits make the
        // state 0x3FF000 plus the low byte.
        random_numbers.rnd_state = ((high << 8) & 0xFFFF00) | low_byte;
        return;
    }
    int16_t typed = 0;
    if (random_numbers.ask_seed == nullptr || !random_numbers.ask_seed(typed)) return;
    random_numbers.rnd_state =
        ((uint32_t(int32_t(typed)) << 8) & 0xFFFF00) | (random_numbers.rnd_state & 0xFF);
}

uint32_t time_of_day_ms(int now_ms, int clock_start_ms, int day_ms_at_clock_start) {
    // Unsigned arithmetic: the clock difference wraps instead of overflowing.
    uint32_t t = uint32_t(now_ms) - uint32_t(clock_start_ms) + uint32_t(day_ms_at_clock_start);
    // Carries past midnight: a start at 86399000 and 2000 ms elapsed give 1000.
    return t % day_length_ms;
}

// Rounds the time to the nearest whole step: 1.3 s with step 0.5 is 2.6 steps, so 3, giving 1.5.
// Without a step the unit is one tick, and the result is narrowed to single precision.
double timer_seconds_at(uint32_t day_ms, double step, bool step_given) {
    double scale = 18.2; // ticks per second
    if (step_given) {
        // Written as a negation so that not-a-number is refused along with zero and negative
        // steps.
        if (!(step > 0.0)) {
            raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
            return 0.0;
        }
        scale = 1.0 / step;
    }
    double seconds = double(day_ms) / 1000.0;
    double rounded = double(round_to_int64(seconds * scale)) / scale;
    return step_given ? rounded : double(float(rounded));
}

uint32_t bios_ticks_at(uint32_t day_ms) {
    // 18.2 ticks a second is 0.0182 a millisecond; the cast drops the fraction, so 1000 ms count
    // as 18 ticks.
    return uint32_t(double(day_ms) * 0.0182);
}

double timer_seconds(double step, bool step_given) {
    if (error_is_pending()) return 0.0;
    return timer_seconds_at(time_of_day_ms(ms_clock(), clocks.time_base.clock_at_start,
                                           clocks.time_base.day_ms_at_start),
                            step, step_given);
}
