// The whole drill on the headless platform, as a program: started with a key script, it
// plays an exercise from the title to the printed report and ends through its exit
// question. What it showed and printed comes back as PNG files.
#include "tests/printer/printer_test_support.h"
#include "tests/support/glyph_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct png_pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> words; // 0xAARRGGBB
};

png_pixels read_png(const fs::path& path) {
    png_pixels result;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
    image.format = PNG_FORMAT_BGRA; // little-endian words 0xAARRGGBB
    result.width = int(image.width);
    result.height = int(image.height);
    result.words.resize(size_t(result.width) * size_t(result.height));
    if (!png_image_finish_read(&image, nullptr, result.words.data(), 0, nullptr))
        result.words.clear();
    return result;
}

std::vector<std::string> screen_rows(const png_pixels& frame) {
    std::vector<uint8_t> lit(frame.words.size());
    for (size_t i = 0; i < lit.size(); ++i)
        lit[i] = (frame.words[i] & 0xFFFFFF) != 0;
    return read_text_rows(lit, frame.width, frame.height);
}

bool shows(const png_pixels& frame, const std::string& text) {
    for (const std::string& row : screen_rows(frame))
        if (row.find(text) != std::string::npos) return true;
    return false;
}

struct run_result {
    int status = -1;
    fs::path output;
    std::vector<png_pixels> frames;
    std::vector<png_pixels> pages;
};

// Runs the headless program with the key script; gives up after two minutes.
run_result run_program(const std::string& keys, const std::string& name) {
    run_result result;
    result.output = fs::temp_directory_path() / ("micrometro-headless-" + name);
    fs::remove_all(result.output);
    fs::create_directories(result.output);
    const pid_t child = fork();
    if (child == 0) {
        setenv("MICROMETRO_HEADLESS_KEYS", keys.c_str(), 1);
        setenv("MICROMETRO_HEADLESS_OUTPUT", result.output.c_str(), 1);
        alarm(120);
        execl(HEADLESS_PROGRAM, HEADLESS_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    std::vector<fs::path> frames, pages;
    for (const fs::directory_entry& entry : fs::directory_iterator(result.output)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("frame-", 0) == 0) frames.push_back(entry.path());
        if (file.rfind("page-", 0) == 0) pages.push_back(entry.path());
    }
    std::sort(frames.begin(), frames.end());
    std::sort(pages.begin(), pages.end());
    for (const fs::path& path : frames)
        result.frames.push_back(read_png(path));
    for (const fs::path& path : pages)
        result.pages.push_back(read_png(path));
    return result;
}

std::string exercise_script() {
    std::string keys = "x R O S S I Enter S S"; // title, name, its confirmation, ten readings
    for (int reading = 0; reading < 10; ++reading)
        keys += " C S x"; // the setting as it stands, confirmed, verdict left
    keys += " S";        // print the results
    keys += " F1 S x";   // at the title: leave, and the key of the end prompt
    return keys;
}

TEST(headless_program, plays_an_exercise_from_the_title_to_the_printed_report) {
    const run_result run = run_program(exercise_script(), "exercise");
    EXPECT_EQ(run.status, 0);
    ASSERT_GE(run.frames.size(), 10u);

    // The title screen is the desktop's, pixel for pixel.
    const png_pixels expected_title = read_png(fs::path(TEST_DATA_DIR) / "title_mode9.png");
    bool title_seen = false;
    for (const png_pixels& frame : run.frames)
        title_seen = title_seen || (frame.width == expected_title.width &&
                                    frame.height == expected_title.height &&
                                    frame.words == expected_title.words);
    EXPECT_TRUE(title_seen);

    bool name_seen = false, statistics_seen = false;
    for (const png_pixels& frame : run.frames) {
        name_seen = name_seen || shows(frame, "NOME ALUNNO:ROSSI");
        statistics_seen = statistics_seen || shows(frame, "NUMERO ERRORI: 10");
    }
    EXPECT_TRUE(name_seen);
    EXPECT_TRUE(statistics_seen);
    EXPECT_TRUE(shows(run.frames.back(), "Press any key to continue"));

    // The report, sent when the program ended.
    ASSERT_EQ(run.pages.size(), 1u);
    const png_pixels& page = run.pages[0];
    ASSERT_EQ(page.width, PAGE_WIDTH);
    ASSERT_EQ(page.height, PAGE_HEIGHT);
    init_glyph_tables(); // the glyphs the page is read with
    const ink_at ink = sent_page_ink(page.words);
    EXPECT_EQ(row_text(ink, 3), "NUMERO LETTURE: 10     NUMERO ERRORI: 10");
    EXPECT_EQ(row_text(ink, 4), "                          NOME:ROSSI");
}

} // namespace
