// Printing one page on the default printer through GDI: the page is scaled (nearest
// neighbour) into the printer's printable area with a margin and its proportions kept
// (platform/page_placement.h) and sent one device row at a time, so no device-sized image
// is ever held. The job runs on a thread of its own with a copy of the page: a printer
// driver that stalls (a network printer asleep, a driver asking where to save a file)
// holds that thread, not the caller.
#include "platform/page_placement.h"
#include "platform/platform.h"
#include "platform/windows/win_text.h"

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
// How long a job waits for another copy of the program to finish its own (see print_turn).
constexpr DWORD TURN_WAIT_MS = 15000;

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

// One print job of this program at a time on the desktop, across its copies. Wine's
// spooler numbers the jobs of each process from 1 and names a job's spool file after its
// number, so two programs printing at the same moment both open ...\PRINTERS\00001.SPL and
// the second is refused with error 32 (a sharing violation). Taking turns avoids it;
// Windows' own spooler numbers jobs for the whole system and loses nothing by it. A copy
// that ended in the middle of a job leaves the turn to the next (an abandoned mutex).
class print_turn {
  public:
    print_turn() : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\MicrometroPrintJob")) {
        if (mutex_ == nullptr) return;
        const DWORD waited = WaitForSingleObject(mutex_, TURN_WAIT_MS);
        held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    ~print_turn() {
        if (held_) ReleaseMutex(mutex_);
        if (mutex_ != nullptr) CloseHandle(mutex_);
    }
    print_turn(const print_turn&) = delete;
    print_turn& operator=(const print_turn&) = delete;

  private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

// The printer's sheet in device pixels, from what its driver tells: the whole sheet, the
// printable area on it (where the device's own coordinates start) and its resolution.
printer_sheet sheet_of(HDC dc) {
    printer_sheet sheet;
    sheet.width = GetDeviceCaps(dc, PHYSICALWIDTH);
    sheet.height = GetDeviceCaps(dc, PHYSICALHEIGHT);
    sheet.printable_left = GetDeviceCaps(dc, PHYSICALOFFSETX);
    sheet.printable_top = GetDeviceCaps(dc, PHYSICALOFFSETY);
    sheet.printable_width = GetDeviceCaps(dc, HORZRES);
    sheet.printable_height = GetDeviceCaps(dc, VERTRES);
    sheet.dots_per_mm_x = GetDeviceCaps(dc, LOGPIXELSX) / 25.4;
    sheet.dots_per_mm_y = GetDeviceCaps(dc, LOGPIXELSY) / 25.4;
    // A driver that tells no sheet: the printable area is all there is.
    if (sheet.width <= 0 || sheet.height <= 0) {
        sheet.width = sheet.printable_width;
        sheet.height = sheet.printable_height;
        sheet.printable_left = sheet.printable_top = 0;
    }
    return sheet;
}

// Device rows of the page's place (device coordinates start at the printable area's
// corner), each from the page row that covers it; a run of rows from the same page row
// reuses the row already scaled.
bool send_rows(HDC dc, const platform_page_image& page, int left, int top, int width, int height) {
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
        if (SetDIBitsToDevice(dc, left, top + y, DWORD(width), 1, 0, 0, 0, 1, row.data(), &info,
                              DIB_RGB_COLORS) == 0)
            return false;
    }
    return true;
}

platform_print_result print_now(const platform_page_image& page, const std::string& title) {
    std::string failure;
    const std::string printer = default_printer(failure);
    if (printer.empty()) return failed(failure);
    print_turn turn;
    HDC dc = CreateDCA(nullptr, printer.c_str(), nullptr, nullptr);
    if (dc == nullptr) return failed(with_error("printer " + printer + " could not be opened"));
    const printer_sheet sheet = sheet_of(dc);
    const sheet_rectangle place = place_page_on_sheet(sheet, page.width, page.height);
    platform_print_result result;
    // The title is UTF-8 (a student's name may have accents): the wide call keeps it.
    const std::wstring document_name = wide(title);
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = document_name.c_str();
    if (place.width <= 0 || place.height <= 0) {
        result = failed("printer " + printer + " has no printable area");
    } else if (StartDocW(dc, &document) <= 0) {
        result = failed(with_error("printer " + printer + " refused the job"));
    } else if (StartPage(dc) <= 0) {
        result = failed(with_error("printer " + printer + " refused the page"));
        AbortDoc(dc);
    } else if (!send_rows(dc, page, place.left - sheet.printable_left,
                          place.top - sheet.printable_top, place.width, place.height)) {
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
