// The local date and time of a moment, for what the program writes down for people (the
// results file's rows, the names of kept pages).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct local_date_time {
    int32_t year = 0;
    int32_t month = 0; // 1-12
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

// Any thread; all zero when the system cannot tell the local time.
local_date_time local_date_time_of(std::chrono::system_clock::time_point when);

// "2026-12-15" and "10:32:05".
std::string date_text(const local_date_time& when);
std::string time_text(const local_date_time& when);
