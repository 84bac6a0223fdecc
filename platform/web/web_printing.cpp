// Printing in the browser: each page goes to the page's "Pagine stampate" list. The page
// is copied once into RGBA bytes of its own and posted to the page without waiting; the
// page copies it out and marks it delivered, and the window thread frees it afterwards, so
// the browser's main thread never takes the allocator's lock.
#include "platform/web/web_backend.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

struct web_printed_page {
    int32_t delivered = 0; // set by the page once it has its copy
    uint32_t* rgba = nullptr;
    char* title = nullptr;
    web_printed_page* next = nullptr;
};

// Pages posted and not freed yet, newest first (worker threads only).
std::mutex pages_lock;
web_printed_page* pages_in_flight = nullptr;

void free_page(web_printed_page* page) {
    std::free(page->rgba);
    std::free(page->title);
    std::free(page);
}

} // namespace

void web_free_delivered_pages() {
    std::lock_guard<std::mutex> guard(pages_lock);
    web_printed_page** link = &pages_in_flight;
    while (*link != nullptr) {
        web_printed_page* page = *link;
        if (__atomic_load_n(&page->delivered, __ATOMIC_ACQUIRE) != 0) {
            *link = page->next;
            free_page(page);
        } else {
            link = &page->next;
        }
    }
}

platform_print_result platform_print_page(const platform_page_image& image, const char* job_title) {
    platform_print_result result;
    if (web_program_ended.load()) {
        result.failure = "the page has ended";
        return result;
    }
    const size_t count = size_t(image.width) * size_t(image.height);
    auto* page = static_cast<web_printed_page*>(std::calloc(1, sizeof(web_printed_page)));
    if (page != nullptr) {
        page->rgba = static_cast<uint32_t*>(std::malloc(count * 4));
        page->title = strdup(job_title != nullptr ? job_title : "");
    }
    if (page == nullptr || page->rgba == nullptr || page->title == nullptr) {
        if (page != nullptr) free_page(page);
        result.failure = "no memory for the page";
        return result;
    }
    web_words_to_rgba(image.pixels, page->rgba, count);
    {
        std::lock_guard<std::mutex> guard(pages_lock);
        page->next = pages_in_flight;
        pages_in_flight = page;
    }
    MAIN_THREAD_ASYNC_EM_ASM({ Module.bridge.printedPage($0, $1, $2, $3, $4); }, page, page->rgba,
                             image.width, image.height, page->title);
    result.sent = true;
    return result;
}

extern "C" {

// The page has copied the printed page out: its memory may go.
EMSCRIPTEN_KEEPALIVE void web_printed_page_delivered(web_printed_page* page) {
    __atomic_store_n(&page->delivered, 1, __ATOMIC_RELEASE);
}
}
