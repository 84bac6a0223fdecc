// Pages on their way to the printer. Sending a page only copies it into this queue; a
// printing thread of its own hands the copies to the platform's printing service, so that
// a slow, stalled or missing printer never holds the program, the frames or the keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct queued_page {
    std::vector<uint32_t> words; // 0xAARRGGBB, rows from the top
    int32_t width = 0;
    int32_t height = 0;
    std::string title;
};

// Adds a page; starts the printing thread on first use.
void queue_page_for_printing(queued_page page);
// Waits until every queued page has been handed over and answered, or until `limit_ms`
// has passed; true when nothing is left to send.
bool wait_for_printing(int limit_ms);
// Pages queued or being sent.
int pages_waiting_for_printer();
