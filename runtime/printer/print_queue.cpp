// The printing thread: takes the queued pages in order and hands each to the platform's
// printing service. A page that could not be sent is reported with its reason on standard
// error (there is no message box for a missing printer), one line per page. The page
// keeper, when there is one, gets the same page as it is queued.
#include "runtime/printer/print_queue.h"

#include "platform/platform.h"

#include <cstdio>
#include <thread>

print_jobs_record& print_jobs = *new print_jobs_record;

namespace {

void print_one(const queued_page& page) {
    platform_page_image image;
    image.pixels = page.words.data();
    image.width = page.width;
    image.height = page.height;
    const platform_print_result result = print_jobs.service.load()(image, page.title.c_str());
    if (!result.sent) {
        std::fprintf(stderr, "micrometro: a page was not printed: %s\n", result.failure.c_str());
        std::fflush(stderr);
    }
}

void printing_thread() {
    print_jobs_record& q = print_jobs;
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

void reset_print_jobs() {
    print_jobs.page_keeper = nullptr;
}

void set_printed_page_keeper(printed_page_keeper keeper) {
    print_jobs.page_keeper = keeper;
}

void set_page_print_service(page_print_service service) {
    print_jobs.service = service != nullptr ? service : platform_print_page;
}

void queue_page_for_printing(queued_page page) {
    page.sent_at = std::chrono::system_clock::now();
    const auto shared = std::make_shared<const queued_page>(std::move(page));
    if (const printed_page_keeper keeper = print_jobs.page_keeper.load(); keeper != nullptr)
        keeper(shared);
    print_jobs_record& q = print_jobs;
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
    print_jobs_record& q = print_jobs;
    std::unique_lock<std::mutex> guard(q.lock);
    return q.changed.wait_for(guard, std::chrono::milliseconds(limit_ms),
                              [&q] { return q.pages.empty() && q.sending == 0; });
}

int pages_waiting_for_printer() {
    print_jobs_record& q = print_jobs;
    std::lock_guard<std::mutex> guard(q.lock);
    return int(q.pages.size()) + q.sending;
}
