// The drill's micrometer compared pixel for pixel with an independent rendering made from
// the drawing rules alone (reference_micrometer.cpp), over many settings.
#include "tests/drill/reference_micrometer.h"

#include "drill/drill.h"
#include "drill/drill_state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/time_base.h"

#include "runtime/errors/errors.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/event_tables.h"

#include "runtime/screen/image.h"
#include "runtime/screen/png_export.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"
#include "runtime/screen/text_output.h"
#include "tests/support/runtime_fixture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct setting {
    float mm = 0;
    float hundredths = 0;
};

std::string setting_name(setting s) {
    char name[32];
    std::snprintf(name, sizeof name, "%.0f.%02.0f", double(s.mm), double(s.hundredths));
    return name;
}

class micrometer_reference : public runtime_test {
  protected:
    void SetUp() override {
        runtime_test::SetUp();
        drill_startup();
    }

    // One redraw as the readings do it: the thimble's place from the setting, a cleared
    // page, the drawing.
    static void draw(setting s) {
        clear_runtime_errors();
        drill.setting_mm = s.mm;
        drill.setting_hundredths = s.hundredths;
        drill.thimble_x = reference_thimble_x(s.mm, s.hundredths);
        drill.body_x = drill.thimble_x + drill.bevel_length;
        clear_screen(0, 0, 0);
        draw_micrometer();
    }

    static uint32_t colour_of(uint8_t index) { return screen.write_page->palette[index & 15]; }

    // Both pictures and their difference (red where they differ, the picture dimmed
    // elsewhere) as PNG files in a temporary folder.
    static std::string write_mismatch_pictures(setting s, const std::vector<uint8_t>& expected) {
        namespace fs = std::filesystem;
        fs::path folder = fs::temp_directory_path() / ("micrometer_reference_" + setting_name(s));
        fs::create_directories(folder);
        const int w = reference_page_width, h = reference_page_height;
        std::vector<uint32_t> expected_rgba(size_t(w) * h), diff(size_t(w) * h);
        for (size_t i = 0; i < expected.size(); i++) {
            expected_rgba[i] = colour_of(expected[i]);
            diff[i] = expected[i] != screen.write_page->pixels[i]
                          ? 0xFFFF0000u
                          : 0xFF000000u | ((colour_of(expected[i]) >> 2) & 0x3F3F3Fu);
        }
        write_page_png(screen.write_page, (folder / "program.png").c_str());
        write_rgba_png(expected_rgba.data(), w, h, (folder / "reference.png").c_str());
        write_rgba_png(diff.data(), w, h, (folder / "diff.png").c_str());
        return folder.string();
    }

    // Draws the setting and compares the whole page with the reference; on a difference
    // reports the first differing pixels and where the pictures were written.
    static void expect_same_picture(setting s, int expected_off_page = 0) {
        SCOPED_TRACE("setting " + setting_name(s));
        const reference_picture reference = render_reference_micrometer(s.mm, s.hundredths);
        draw(s);
        ASSERT_EQ(screen.write_page->width, reference_page_width);
        ASSERT_EQ(screen.write_page->height, reference_page_height);
        EXPECT_EQ(reference.off_page_placements, expected_off_page);

        const uint8_t* actual = screen.write_page->pixels;
        std::ostringstream report;
        int differing = 0;
        for (int y = 0; y < reference_page_height; y++) {
            for (int x = 0; x < reference_page_width; x++) {
                const size_t i = size_t(y) * reference_page_width + x;
                if (actual[i] == reference.pixels[i]) continue;
                if (differing < 12)
                    report << " (" << x << "," << y << "): reference " << int(reference.pixels[i])
                           << " program " << int(actual[i]) << "\n";
                differing++;
            }
        }
        if (differing > 0) {
            std::string folder = write_mismatch_pictures(s, reference.pixels);
            ADD_FAILURE() << differing << " pixels differ; first ones:\n"
                          << report.str() << "pictures in " << folder;
        }

        // Every placement off the page is one error dialog, answered Yes; nothing else.
        EXPECT_EQ(int(headless.boxes.size()), reference.off_page_placements);
        for (const auto& shown : headless.boxes)
            EXPECT_NE(shown.text.find("Illegal function call"), std::string::npos) << shown.text;
        EXPECT_FALSE(error_is_pending());
    }
};

TEST_F(micrometer_reference, edge_settings_of_the_scale_match) {
    for (setting s : {setting{1, 0}, setting{23, 99}, setting{12, 25}, setting{1, 25},
                      setting{23, 0}, setting{12, 50}, setting{7, 99}})
        expect_same_picture(s);
}

TEST_F(micrometer_reference, every_hundredth_of_three_millimetres_matches) {
    for (float mm : {3.0f, 12.0f, 19.0f})
        for (int h = 0; h <= 99; h++)
            expect_same_picture({mm, float(h)});
}

TEST_F(micrometer_reference, random_settings_on_the_scale_match) {
    std::mt19937 generator(7051996);
    std::uniform_int_distribution<int> hundredths(100, 2399);
    for (int i = 0; i < 300; i++) {
        const int value = hundredths(generator);
        expect_same_picture({float(value / 100), float(value % 100)});
    }
}

// Beyond the scale the lines are clipped at the page's edges, and block placements fall off
// the page: each is error 5 with nothing drawn, and the drawing goes on.
TEST_F(micrometer_reference, settings_far_outside_the_scale_match) {
    struct case_row {
        setting s;
        bool off_page;
        bool clipped;
    };
    const case_row rows[] = {
        {{40, 0}, true, false},   {{-12, 0}, true, false},   {{-12, 37}, true, false},
        {{36, 50}, true, false},  {{-11, 0}, true, false},   {{25, 0}, false, true},
        {{26, 45}, false, true},  {{28, 73}, false, false},  {{0, 0}, false, false},
        {{-6, 99}, false, false}, {{-7, 31}, false, true},   {{-8, 0}, false, true},
        {{-8, 55}, false, true},  {{-10, 50}, false, false},
    };
    for (const case_row& row : rows) {
        const reference_picture reference = render_reference_micrometer(row.s.mm, row.s.hundredths);
        EXPECT_EQ(reference.off_page_placements > 0, row.off_page) << setting_name(row.s);
        EXPECT_EQ(reference.clipped_lines > 0, row.clipped) << setting_name(row.s);
        expect_same_picture(row.s, reference.off_page_placements);
    }
}

// Where the thimble's bevels and marks run over the left or right edge of the page.
TEST_F(micrometer_reference, settings_whose_lines_cross_the_page_edges_match) {
    for (float mm : {-9.0f, -8.0f, -7.0f, -6.0f, 24.0f, 25.0f, 26.0f})
        for (int h = 0; h <= 99; h += 3)
            expect_same_picture({mm, float(h)},
                                render_reference_micrometer(mm, float(h)).off_page_placements);
}

// The reference itself, against the geometry the drawing rules give for a few settings
// (window units mapped with x * 639/640 and 239.314 + y * 349/350, both rounded).
uint8_t at(const reference_picture& picture, int x, int y) {
    return picture.pixels[size_t(y) * reference_page_width + x];
}

TEST(micrometer_reference_picture, follows_the_drawing_geometry) {
    const reference_picture at_1_00 = render_reference_micrometer(1, 0);
    EXPECT_EQ(reference_thimble_x(1, 0), 61.0f);
    for (int row = 241; row <= 269; row++) // long tick at x 49, y 2..30
        EXPECT_EQ(at(at_1_00, 49, row), 15) << row;
    EXPECT_EQ(at(at_1_00, 49, 270), 0);
    EXPECT_EQ(at(at_1_00, 59, 254), 15); // short tick at x 59, y 2..15
    EXPECT_EQ(at(at_1_00, 59, 255), 0);
    EXPECT_EQ(at(at_1_00, 54, 224), 15); // half tick at x 54, y -15..-2
    EXPECT_EQ(at(at_1_00, 54, 237), 15);
    for (int row = 238; row <= 240; row++) // datum line x -219..60, y -1..1
        EXPECT_EQ(at(at_1_00, 0, row) & at(at_1_00, 60, row), 15) << row;
    EXPECT_EQ(at(at_1_00, 85, 239), 2); // the mark labelled 0 on the datum line
    int sleeve_label_pixels = 0, mark_label_pixels = 0;
    for (int y = 0; y < 11; y++)
        for (int x = 0; x < 11; x++) {
            sleeve_label_pixels += at(at_1_00, 42 + x, 271 + y) == 15; // "0" at (42, 32)
            mark_label_pixels += at(at_1_00, 108 + x, 235 + y) == 15;  // "0" at (108, -4)
        }
    EXPECT_GT(sleeve_label_pixels, 10);
    EXPECT_EQ(mark_label_pixels, sleeve_label_pixels);

    // 23.99: the thimble's right end x + 340..x + 341 at x = 290, y -79..81.
    const reference_picture at_23_99 = render_reference_micrometer(23, 99);
    EXPECT_EQ(reference_thimble_x(23, 99), 290.0f);
    EXPECT_EQ(at(at_23_99, 630, 239), 4);
    EXPECT_EQ(at(at_23_99, 631, 239), 0);

    // The erase pass blacks out the back marks in the thimble's end bar (x + 20): for
    // hundredths not a multiple of 5 some of them stay black, since no front mark lies on
    // the same row.
    auto black_in_end_bar = [](float mm, float hundredths) {
        const reference_picture picture = render_reference_micrometer(mm, hundredths);
        const int column =
            int(std::nearbyint((reference_thimble_x(mm, hundredths) + 20) * (639.0f / 640.0f)));
        int black = 0;
        for (int row = 150; row <= 328; row++)
            black += at(picture, column, row) == 0;
        return black;
    };
    EXPECT_EQ(black_in_end_bar(12, 5), 0);
    EXPECT_EQ(black_in_end_bar(12, 25), 0);
    EXPECT_GT(black_in_end_bar(12, 3), 0);
    EXPECT_GT(black_in_end_bar(12, 48), 0);
}

} // namespace
