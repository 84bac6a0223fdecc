/*
 * Breaks a moment into local calendar fields and formats them as zero-padded text.
 */
#include "runtime/process/local_time.h"

#include "runtime/core/time_base.h"

#include <cstdio>
#include <ctime>
#include <mutex>

local_date_time local_date_time_of(std::chrono::system_clock::time_point when) {
    local_date_time result;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    // localtime returns a pointer to storage shared by all threads, so the lock is held until the
    // fields are copied out.
    std::lock_guard<std::mutex> guard(clocks.local_time_lock);
    const std::tm* local = std::localtime(&seconds);
    if (local == nullptr) return result;
    // tm counts years from 1900 and months from 0: December 2026 arrives as 126 and 11.
    result.year = local->tm_year + 1900;
    result.month = local->tm_mon + 1;
    result.day = local->tm_mday;
    result.hour = local->tm_hour;
    result.minute = local->tm_min;
    result.second = local->tm_sec;
    return result;
}

std::string date_text(const local_date_time& when) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(when.year), int(when.month),
                  int(when.day));
    return text;
}

std::string time_text(const local_date_time& when) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(when.hour), int(when.minute),
                  int(when.second));
    return text;
}
