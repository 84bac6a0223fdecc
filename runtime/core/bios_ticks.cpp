/*
 * Turns a clock reading into milliseconds since midnight, then into ticks.
 */
#include "runtime/core/bios_ticks.h"

#include "runtime/core/random_time.h"

uint32_t bios_tick_count(int now_ms, int clock_start_ms, int day_ms_at_clock_start) {
    return bios_ticks_at(time_of_day_ms(now_ms, clock_start_ms, day_ms_at_clock_start));
}
