// Printing one page on the default printer through GDI: the page is scaled (nearest
// neighbour, each axis on its own) onto the printer's printable area and sent one device
// row at a time, so no device-sized image is ever held. The job runs on a thread of its
// own with a copy of the page: a printer driver that stalls (a network printer asleep, a
// driver asking where to save a file) holds that thread, not the caller.
#include "platform/platform.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto PRINT_TIME_LIMIT = std::chrono::seconds(20);

platform_print_result failed(const std::string& reason) {
    platform_print_result result;
    result.failure = reason;
    return result;
}

std::string with_error(const std::string& text) {
    return text + " (error " + std::to_string(GetLastError()) + ")";
}

// The default printer's name; empty when there is none.
std::string default_printer(std::string& failure) {
    DWORD size = 0;
    GetDefaultPrinterA(nullptr, &size);
    if (size == 0) {
        failure = GetLastError() == ERROR_FILE_NOT_FOUND ? "no default printer"
                                                         : with_error("no default printer");
        return std::string();
    }
    std::string name(size, '\0');
    if (!GetDefaultPrinterA(name.data(), &size)) {
        failure = with_error("the default printer could not be named");
        return std::string();
    }
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    return name;
}

// Device rows, each from the page row that covers it; a run of rows from the same page row
// reuses the row already scaled.
bool send_rows(HDC dc, const platform_page_image& page, int width, int height) {
    std::vector<int> source_x(size_t(width), 0);
    for (int x = 0; x < width; ++x)
        source_x[size_t(x)] = int(int64_t(x) * page.width / width);
    std::vector<uint32_t> row(size_t(width), 0xFFFFFFFF);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -1; // one row, top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32; // 0xAARRGGBB words are B, G, R, A in memory
    info.bmiHeader.biCompression = BI_RGB;
    int scaled_row = -1;
    for (int y = 0; y < height; ++y) {
        const int sy = int(int64_t(y) * page.height / height);
        if (sy != scaled_row) {
            const uint32_t* source = page.pixels + size_t(sy) * size_t(page.width);
            for (int x = 0; x < width; ++x)
                row[size_t(x)] = source[source_x[size_t(x)]];
            scaled_row = sy;
        }
        if (SetDIBitsToDevice(dc, 0, y, DWORD(width), 1, 0, 0, 0, 1, row.data(), &info,
                              DIB_RGB_COLORS) == 0)
            return false;
    }
    return true;
}

platform_print_result print_now(const platform_page_image& page, const std::string& title) {
    std::string failure;
    const std::string printer = default_printer(failure);
    if (printer.empty()) return failed(failure);
    HDC dc = CreateDCA(nullptr, printer.c_str(), nullptr, nullptr);
    if (dc == nullptr) return failed(with_error("printer " + printer + " could not be opened"));
    const int width = GetDeviceCaps(dc, HORZRES);
    const int height = GetDeviceCaps(dc, VERTRES);
    platform_print_result result;
    DOCINFOA document{};
    document.cbSize = sizeof document;
    document.lpszDocName = title.c_str();
    if (width <= 0 || height <= 0) {
        result = failed("printer " + printer + " has no printable area");
    } else if (StartDocA(dc, &document) <= 0) {
        result = failed(with_error("printer " + printer + " refused the job"));
    } else if (StartPage(dc) <= 0) {
        result = failed(with_error("printer " + printer + " refused the page"));
        AbortDoc(dc);
    } else if (!send_rows(dc, page, width, height)) {
        result = failed(with_error("the page could not be sent to printer " + printer));
        AbortDoc(dc);
    } else if (EndPage(dc) <= 0) {
        result = failed(with_error("printer " + printer + " did not take the page"));
        AbortDoc(dc);
    } else if (EndDoc(dc) <= 0) {
        result = failed(with_error("printer " + printer + " did not finish the job"));
    } else {
        result.sent = true;
    }
    DeleteDC(dc);
    return result;
}

// What the caller and the printing thread share; whichever finishes last frees it.
struct print_job {
    std::vector<uint32_t> pixels;
    platform_page_image page;
    std::string title;
    std::mutex lock;
    std::condition_variable finished_signal;
    bool finished = false;
    platform_print_result result;
};

} // namespace

platform_print_result platform_print_page(const platform_page_image& page, const char* job_title) {
    if (page.pixels == nullptr || page.width <= 0 || page.height <= 0) return failed("empty page");
    auto job = std::make_shared<print_job>();
    job->pixels.assign(page.pixels, page.pixels + size_t(page.width) * size_t(page.height));
    job->page = {job->pixels.data(), page.width, page.height};
    job->title = job_title != nullptr && job_title[0] != 0 ? job_title : "Document";
    try {
        std::thread([job] {
            platform_print_result result = print_now(job->page, job->title);
            std::lock_guard<std::mutex> guard(job->lock);
            job->result = std::move(result);
            job->finished = true;
            job->finished_signal.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return failed("no thread for the print job");
    }
    std::unique_lock<std::mutex> guard(job->lock);
    if (!job->finished_signal.wait_for(guard, PRINT_TIME_LIMIT, [&] { return job->finished; }))
        return failed("the printer did not take the page within 20 s");
    return job->result;
}
