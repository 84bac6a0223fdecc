// Printing one page on the default CUPS destination. The page goes out as one job of one
// page in PWG raster, the native format of driverless printers, at 300 dpi: the page is
// scaled into the printable area of the queue's default media (its imageable area) with a
// margin and its proportions kept (platform/page_placement.h), one device row at a time,
// so no device-sized image is ever held. No destination or no server: nothing is printed,
// and the reason is given back.
#include "platform/page_placement.h"
#include "platform/platform.h"

#include <cups/cups.h>
#include <cups/raster.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int DPI = 300;
constexpr int HUNDREDTHS_OF_MM_PER_INCH = 2540;
constexpr int CONNECT_TIMEOUT_MS = 5000;
// No single exchange with a local server takes anywhere near this long; a server that
// accepted us and then stopped answering must not hold the printing thread, and the exit
// that waits for it, for ever.
constexpr double REPLY_TIMEOUT_SECONDS = 15.0;

int to_device_pixels(int hundredths_of_mm) {
    return int(int64_t(hundredths_of_mm) * DPI / HUNDREDTHS_OF_MM_PER_INCH);
}

// The queue's default media by name: asking for "the default media" directly gave
// Letter on an A4 queue.
bool default_media(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, cups_size_t& size) {
    ipp_attribute_t* media = cupsFindDestDefault(http, dest, info, "media");
    const char* name = media != nullptr ? ippGetString(media, 0, nullptr) : nullptr;
    if (name != nullptr &&
        cupsGetDestMediaByName(http, dest, info, name, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0)
        return true;
    return cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
}

// The sheet of the header's size with the queue's printable area (its margins in
// hundredths of a millimetre), and where the page lands on it.
sheet_rectangle page_on_sheet(const cups_size_t& size, const cups_page_header2_t& header,
                              const platform_page_image& page) {
    printer_sheet sheet;
    sheet.width = int32_t(header.cupsWidth);
    sheet.height = int32_t(header.cupsHeight);
    sheet.printable_left = std::clamp(to_device_pixels(size.left), 0, sheet.width);
    sheet.printable_top = std::clamp(to_device_pixels(size.top), 0, sheet.height);
    sheet.printable_width = std::clamp(to_device_pixels(size.width - size.left - size.right), 0,
                                       sheet.width - sheet.printable_left);
    sheet.printable_height = std::clamp(to_device_pixels(size.length - size.top - size.bottom), 0,
                                        sheet.height - sheet.printable_top);
    sheet.dots_per_mm_x = sheet.dots_per_mm_y = DPI * 100.0 / HUNDREDTHS_OF_MM_PER_INCH;
    return place_page_on_sheet(sheet, page.width, page.height);
}

// The narrowest raster type that holds the page exactly: black and white text (the
// usual page) goes as one bit per pixel, which the print path handles many times faster
// than greys or colours.
enum class page_colours { black_and_white, grey, colour };

struct raster_type {
    page_colours colours = page_colours::colour;
    const char* name = "srgb_8";
};

raster_type page_raster_type(const platform_page_image& page) {
    bool two_tone = true;
    size_t count = size_t(page.width) * size_t(page.height);
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = page.pixels[i] & 0xFFFFFF;
        uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
        if (r != g || g != b) return {page_colours::colour, "srgb_8"};
        if (c != 0 && c != 0xFFFFFF) two_tone = false;
    }
    if (two_tone) return {page_colours::black_and_white, "black_1"};
    return {page_colours::grey, "sgray_8"};
}

// The raster stream goes straight into the document request. A zero-length write would
// end the document early, so none is ever made.
ssize_t write_to_request(void* context, unsigned char* buffer, size_t length) {
    if (length == 0) return 0;
    http_t* http = static_cast<http_t*>(context);
    if (cupsWriteRequestData(http, reinterpret_cast<const char*>(buffer), length) !=
        HTTP_STATUS_CONTINUE)
        return -1;
    return ssize_t(length);
}

// One device row: white (all zero bits in black_1, 0xFF bytes otherwise) with the page
// pixels that cover the printable part of it.
void fill_row(std::vector<unsigned char>& row, const uint32_t* source,
              const std::vector<int>& source_x, int left, page_colours colours) {
    if (colours == page_colours::black_and_white) {
        std::fill(row.begin(), row.end(), 0x00);
        for (size_t x = 0; x < source_x.size(); ++x) {
            if ((source[source_x[x]] & 0xFFFFFF) != 0) continue;
            size_t bit = size_t(left) + x;
            row[bit / 8] |= uint8_t(0x80 >> (bit % 8));
        }
        return;
    }
    std::fill(row.begin(), row.end(), 0xFF);
    if (source == nullptr) return;
    size_t channels = colours == page_colours::grey ? 1 : 3;
    unsigned char* out = row.data() + size_t(left) * channels;
    for (int sx : source_x) {
        uint32_t c = source[sx];
        *out++ = uint8_t(c >> 16);
        if (channels == 3) {
            *out++ = uint8_t(c >> 8);
            *out++ = uint8_t(c);
        }
    }
}

// Writes every device row of the sheet: white outside the page's place, inside it the page
// pixel that covers the position (nearest neighbour).
bool write_sheet(cups_raster_t* raster, const cups_page_header2_t& header,
                 const sheet_rectangle& area, const platform_page_image& page,
                 page_colours colours) {
    std::vector<unsigned char> row(header.cupsBytesPerLine);
    std::vector<int> source_x(size_t(area.width));
    for (int x = 0; x < area.width; ++x)
        source_x[size_t(x)] = int(int64_t(x) * page.width / area.width);
    const std::vector<int> no_columns;
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
        int area_y = int(y) - area.top;
        if (area_y >= 0 && area_y < area.height) {
            int sy = int(int64_t(area_y) * page.height / area.height);
            fill_row(row, page.pixels + size_t(sy) * size_t(page.width), source_x, area.left,
                     colours);
        } else {
            fill_row(row, nullptr, no_columns, area.left, colours);
        }
        if (cupsRasterWritePixels(raster, row.data(), header.cupsBytesPerLine) !=
            header.cupsBytesPerLine)
            return false;
    }
    return true;
}

// Everything opened for one job, closed in one place.
struct print_job {
    cups_dest_t* dest = nullptr;
    http_t* http = nullptr;
    cups_dinfo_t* info = nullptr;
    ~print_job() {
        if (info != nullptr) cupsFreeDestInfo(info);
        if (http != nullptr) httpClose(http);
        if (dest != nullptr) cupsFreeDests(1, dest);
    }
};

} // namespace

namespace {

platform_print_result failed(const std::string& reason) {
    platform_print_result result;
    result.failure = reason;
    return result;
}

std::string last_cups_error() {
    const char* text = cupsLastErrorString();
    return text != nullptr ? text : "unknown error";
}

} // namespace

platform_print_result platform_print_page(const platform_page_image& page, const char* job_title) {
    if (page.pixels == nullptr || page.width <= 0 || page.height <= 0) return failed("empty page");
    const char* title = job_title != nullptr && job_title[0] != 0 ? job_title : "Document";
    print_job job;
    // Every exchange goes over our own connection, with its own limits: libcups' default
    // connection would wait a minute on a server that accepted it and then stalled.
    job.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                            CONNECT_TIMEOUT_MS, nullptr);
    if (job.http == nullptr)
        return failed(std::string("no print server at ") + cupsServer() + ": " + last_cups_error());
    httpSetTimeout(job.http, REPLY_TIMEOUT_SECONDS, nullptr, nullptr);
    job.dest = cupsGetNamedDest(job.http, nullptr, nullptr);
    if (job.dest == nullptr) return failed("no default printer (" + last_cups_error() + ")");
    const std::string queue = job.dest->name != nullptr ? job.dest->name : "";
    job.info = cupsCopyDestInfo(job.http, job.dest);
    if (job.info == nullptr)
        return failed("printer " + queue + " did not answer: " + last_cups_error());

    cups_size_t size{};
    if (!default_media(job.http, job.dest, job.info, size))
        return failed("printer " + queue + " names no paper size");
    pwg_media_t* media = pwgMediaForPWG(size.media);
    if (media == nullptr) media = pwgMediaForSize(size.width, size.length);
    if (media == nullptr) return failed("printer " + queue + " has an unknown paper size");
    raster_type type = page_raster_type(page);
    cups_page_header2_t header{};
    if (!cupsRasterInitPWGHeader(&header, media, type.name, DPI, DPI, "one-sided", nullptr))
        return failed("no raster format for printer " + queue);
    // The sheet size is the header's own; the margins come from the queue.
    const sheet_rectangle area = page_on_sheet(size, header, page);
    if (area.width <= 0) return failed("printer " + queue + " leaves no room for the page");

    int job_id = 0;
    if (cupsCreateDestJob(job.http, job.dest, job.info, &job_id, title, 0, nullptr) >
            IPP_STATUS_OK_EVENTS_COMPLETE ||
        job_id <= 0)
        return failed("printer " + queue + " refused the job: " + last_cups_error());
    if (cupsStartDestDocument(job.http, job.dest, job.info, job_id, title, "image/pwg-raster", 0,
                              nullptr, 1) != HTTP_STATUS_CONTINUE) {
        const std::string reason = last_cups_error();
        cupsCancelDestJob(job.http, job.dest, job_id);
        return failed("printer " + queue + " refused the page: " + reason);
    }
    cups_raster_t* raster = cupsRasterOpenIO(write_to_request, job.http, CUPS_RASTER_WRITE_PWG);
    bool written = raster != nullptr && cupsRasterWriteHeader2(raster, &header) != 0 &&
                   write_sheet(raster, header, area, page, type.colours);
    if (raster != nullptr) cupsRasterClose(raster);
    // A document cut short is not finished: closing the connection in the middle of it
    // makes the server abort the job instead of printing half a page.
    if (!written)
        return failed("the page could not be sent to printer " + queue + ": " + last_cups_error());
    if (cupsFinishDestDocument(job.http, job.dest, job.info) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return failed("printer " + queue + " did not take the page: " + last_cups_error());
    platform_print_result result;
    result.sent = true;
    return result;
}
