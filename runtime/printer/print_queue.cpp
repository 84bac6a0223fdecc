// The printing thread: takes the queued pages in order and hands each to the platform's
// printing service. A page that could not be sent is reported with its reason on standard
// error (there is no message box for a missing printer), one line per page. The page
// keeper, when there is one, gets the same page as it is queued.
#include "runtime/printer/print_queue.h"

#include "platform/platform.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct print_queue_record {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::shared_ptr<const queued_page>> pages;
    int sending = 0; // pages taken from the queue and not answered yet
    bool thread_started = false;
    std::atomic<page_print_service> service{platform_print_page};
};

// Lives for the whole process: the printing thread may still be waiting on it while the
// process ends, so it is never destroyed.
print_queue_record& queue() {
    static print_queue_record* record = new print_queue_record;
    return *record;
}

std::atomic<printed_page_keeper> page_keeper{nullptr};

void print_one(const queued_page& page) {
    platform_page_image image;
    image.pixels = page.words.data();
    image.width = page.width;
    image.height = page.height;
    const platform_print_result result = queue().service.load()(image, page.title.c_str());
    if (!result.sent) {
        std::fprintf(stderr, "micrometro: a page was not printed: %s\n", result.failure.c_str());
        std::fflush(stderr);
    }
}

void printing_thread() {
    print_queue_record& q = queue();
    for (;;) {
        std::shared_ptr<const queued_page> page;
        {
            std::unique_lock<std::mutex> guard(q.lock);
            q.changed.wait(guard, [&q] { return !q.pages.empty(); });
            page = std::move(q.pages.front());
            q.pages.pop_front();
            ++q.sending;
        }
        print_one(*page);
        {
            std::lock_guard<std::mutex> guard(q.lock);
            --q.sending;
        }
        q.changed.notify_all();
    }
}

} // namespace

void set_printed_page_keeper(printed_page_keeper keeper) {
    page_keeper = keeper;
}

void set_page_print_service(page_print_service service) {
    queue().service = service != nullptr ? service : platform_print_page;
}

void queue_page_for_printing(queued_page page) {
    page.sent_at = std::chrono::system_clock::now();
    const auto shared = std::make_shared<const queued_page>(std::move(page));
    if (const printed_page_keeper keeper = page_keeper.load(); keeper != nullptr) keeper(shared);
    print_queue_record& q = queue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.pages.push_back(shared);
        if (!q.thread_started) {
            q.thread_started = true;
            std::thread(printing_thread).detach();
        }
    }
    q.changed.notify_all();
}

bool wait_for_printing(int limit_ms) {
    print_queue_record& q = queue();
    std::unique_lock<std::mutex> guard(q.lock);
    return q.changed.wait_for(guard, std::chrono::milliseconds(limit_ms),
                              [&q] { return q.pages.empty() && q.sending == 0; });
}

int pages_waiting_for_printer() {
    print_queue_record& q = queue();
    std::lock_guard<std::mutex> guard(q.lock);
    return int(q.pages.size()) + q.sending;
}
