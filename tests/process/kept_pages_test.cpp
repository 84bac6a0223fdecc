// Copies of the printed pages: safe names, the file's name, and the copy equal to the page
// the printing service got, pixel for pixel.
#include "platform/headless/headless.h"
#include "runtime/printer/print_queue.h"
#include "runtime/process/data_folder.h"
#include "runtime/process/kept_pages.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct name_case {
    std::string name;
    std::string safe;
};

TEST(kept_pages, SafeFileNames) {
    const name_case cases[] = {
        {"MARIO ROSSI", "MARIO_ROSSI"},
        {"NICOL\xC3\x92", "NICOLO"},                                    // Ò
        {"nicol\xC3\xB2 d'\xC3\xA8 \xC3\xA7\xC3\xA0", "nicolo_d_e_ca"}, // ò d'è çà
        {"STRA\xC3\x9F"
         "E",
         "STRAssE"},              // ß, a small letter
        {"\xC3\x86SIR", "AESIR"}, // Æ
        {"../x", "x"},
        {"..", ""},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"  __--CIAO--__  ", "CIAO"},
        {"A-B_C", "A-B_C"},
        {"A  ;;  B", "A_B"},
        {"CON", "CON_"},
        {"nul", "nul_"},
        {"COM1", "COM1_"},
        {"LPT9", "LPT9_"},
        {"CONSOLE", "CONSOLE"},
        {"COMA", "COMA"},
        {"", ""},
        {"=1+1", "1_1"},
        {"\xE2\x98\xBA\xE2\x99\xA5", ""}, // ☺♥: nothing a file name keeps
        {"\xFF\xFE"
         "AB",
         "AB"}, // bytes that are not UTF-8
        {std::string(60, 'Z'), std::string(40, 'Z')},
        {std::string(39, 'Z') + " Y", std::string(39, 'Z')},
    };
    for (const name_case& c : cases)
        EXPECT_EQ(safe_file_name(c.name), c.safe) << "'" << c.name << "'";
}

TEST(kept_pages, StemIsTheMomentAndTheSafeName) {
    local_date_time when;
    when.year = 2026;
    when.month = 12;
    when.day = 5;
    when.hour = 9;
    when.minute = 2;
    when.second = 7;
    EXPECT_EQ(kept_page_stem(when, "MARIO ROSSI"), "2026-12-05_09-02-07_MARIO_ROSSI");
    EXPECT_EQ(kept_page_stem(when, ""), "2026-12-05_09-02-07");
    EXPECT_EQ(kept_page_stem(when, "../.."), "2026-12-05_09-02-07");
}

std::vector<uint32_t> read_png(const fs::path& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> words;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return words;
    image.format = PNG_FORMAT_BGRA; // little-endian words 0xAARRGGBB
    width = int(image.width);
    height = int(image.height);
    words.resize(size_t(width) * size_t(height));
    if (!png_image_finish_read(&image, nullptr, words.data(), 0, nullptr)) words.clear();
    return words;
}

TEST(kept_pages, EveryPageSentIsKeptAsThePrinterGotIt) {
    const fs::path folder =
        fs::temp_directory_path() / ("micrometro-kept-" + std::to_string(getpid()));
    fs::remove_all(folder);
    reset_headless_platform();
    reset_data_folder();
    set_data_folder(folder.string());
    start_keeping_printed_pages();

    // Two pages of one owner in the same second, a third with a printer missing.
    std::vector<uint32_t> words(640 * 960);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    const auto now = std::chrono::system_clock::now();
    for (int n = 0; n < 3; ++n) {
        queued_page page;
        page.words = words;
        page.words[size_t(n)] = 0xFFFFFFFFu; // each page its own
        page.width = 640;
        page.height = 960;
        page.title = "Micrometro - NICOL\xC3\x92";
        page.owner = "NICOL\xC3\x92";
        if (n == 2) {
            ASSERT_TRUE(wait_for_printing(10000));
            std::lock_guard<std::mutex> guard(headless.lock);
            headless.printer_available = false;
        }
        queue_page_for_printing(page);
    }
    ASSERT_TRUE(wait_for_printing(10000));
    ASSERT_TRUE(wait_for_data_writes(10000));
    set_printed_page_keeper(nullptr);

    const std::vector<headless_printed_page> printed = headless_pages();
    ASSERT_EQ(printed.size(), 2u);
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder / KEPT_PAGES_FOLDER))
        kept.push_back(entry.path());
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept.size(), 3u);
    // Named by the moment each was sent (not before `now`) and the owner, -2 and -3 after
    // names already taken in the same second.
    const std::string earliest = kept_page_stem(local_date_time_of(now), "");
    const std::regex name(
        "[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}_NICOLO(-[23])?\\.png");
    for (size_t n = 0; n < kept.size(); ++n) {
        const std::string file = kept[n].filename().string();
        EXPECT_TRUE(std::regex_match(file, name)) << file;
        EXPECT_GE(file.substr(0, earliest.size()), earliest) << file;
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = read_png(kept[n], width, height);
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 960);
        // The file names sort in the order sent only within a second; find each page.
        const size_t page =
            size_t(std::find(pixels.begin(), pixels.begin() + 3, 0xFFFFFFFFu) - pixels.begin());
        ASSERT_LT(page, 3u) << kept[n];
        if (page < printed.size()) {
            EXPECT_TRUE(pixels == printed[page].pixels) << kept[n];
        }
        std::vector<uint32_t> expected = words;
        expected[page] = 0xFFFFFFFFu;
        EXPECT_TRUE(pixels == expected) << kept[n];
    }
    reset_data_folder();
    reset_headless_platform();
    fs::remove_all(folder);
}

} // namespace
