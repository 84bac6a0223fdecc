// The BIOS tick count the display thread keeps in legacy memory: ticks since midnight at
// 18.2 a second, from a millisecond clock reading and the start-up time base.
#pragma once

#include <cstdint>

// The count for ms_clock() reading now_ms. The 32-bit clock turns negative after 24.9 days;
// the elapsed time is taken modulo 2^32, so the count moves on through that wrap.
uint32_t bios_tick_count(int now_ms, int clock_start_ms, int day_ms_at_clock_start);
