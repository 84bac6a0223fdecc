// Pages on their way to the printer. Sending a page only copies it into this queue; a
// printing thread of its own hands the copies to the platform's printing service, so that
// a slow, stalled or missing printer never holds the program, the frames or the keys.
#pragma once

#include "platform/platform.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct queued_page {
    std::vector<uint32_t> words; // 0xAARRGGBB, rows from the top
    int32_t width = 0;
    int32_t height = 0;
    std::string title;
    std::string owner; // whose page it is (UTF-8), for a copy kept under that name
    std::chrono::system_clock::time_point sent_at{};
};

// Called with every page as it is queued, on the thread that sends it (the program or the
// display thread): it must only take the page for work elsewhere and return at once. The
// page it gets is the one the printing thread prints, and never changes.
using printed_page_keeper = void (*)(std::shared_ptr<const queued_page> page);
// Any thread; null: pages are only printed.
void set_printed_page_keeper(printed_page_keeper keeper);

// What hands each page to the printer on the printing thread: platform_print_page, unless
// a test program puts a function of its own in its place (one that times each page, say,
// and calls platform_print_page itself). Set before the first page.
using page_print_service = platform_print_result (*)(const platform_page_image& page,
                                                     const char* job_title);
void set_page_print_service(page_print_service service);

// The pages on their way and the printing thread's handshake. Lives for the whole process
// (held, never destroyed): the printing thread may still be waiting on it as the process
// ends.
struct print_jobs_record {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::shared_ptr<const queued_page>> pages;
    int sending = 0; // pages taken from the queue and not answered yet
    bool thread_started = false;
    std::atomic<page_print_service> service{platform_print_page};
    std::atomic<printed_page_keeper> page_keeper{nullptr};
};
extern print_jobs_record& print_jobs;

// No page keeper. The queue and its thread go on with the pages they hold, and the print
// service stays as a test program set it before start-up.
void reset_print_jobs();

// Adds a page, stamped with the time it was sent; starts the printing thread on first use.
void queue_page_for_printing(queued_page page);
// Waits until every queued page has been handed over and answered, or until `limit_ms`
// has passed; true when nothing is left to send.
bool wait_for_printing(int limit_ms);
// Pages queued or being sent.
int pages_waiting_for_printer();
