// The drill's title screen texts printed on a 640x350 mode-9 page with 80x43 text must
// give exactly the page bytes of the stored image, which was made once and checked by
// eye (tests/data/title_mode9.png shows it). Set MICROMETRO_UPDATE_GOLDEN=1 to write the
// expected files anew from the current output.
#include "runtime/errors/errors.h"

#include "runtime/screen/image.h"
#include "runtime/screen/png_export.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"
#include "runtime/screen/text_output.h"
#include "tests/support/runtime_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string expected_bin = std::string(TEST_DATA_DIR) + "/title_mode9.bin";
const std::string expected_png = std::string(TEST_DATA_DIR) + "/title_mode9.png";

class title_golden_test : public runtime_test {
  protected:
    void TearDown() override {
        clear_runtime_errors();
        set_screen_mode(0, 0, 0, 0, 0, 1);
        set_text_size(0, 80, 25, 0, 0, 3);
        clear_runtime_errors();
    }
};

// One print statement of the program body with a single item and no trailing separator.
void print_line(const char* text) {
    rt_string* item = str_from_cstr(text);
    print_wrap_check(item);
    print_string(item, 0);
    print_string(strings.empty_string, 1);
}

void print_empty_lines(int count) {
    for (int i = 0; i < count; ++i)
        print_string(strings.empty_string, 1);
}

void print_title_texts() {
    clear_screen(0, 0, 0);
    print_empty_lines(5);
    print_line("              PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO");
    print_empty_lines(4);
    print_line("                         by Delcarvintosi");
    print_empty_lines(6);
    print_line("                        VERSIONE 07/05/96");
    print_line("   ");
    print_empty_lines(3);
    print_line("                   PER  TERMINARE PREMERE  F1");
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

TEST_F(title_golden_test, TitleTextsGiveTheStoredPage) {
    set_screen_mode(9, 0, 0, 0, 0, 1);
    set_text_size(0, 80, 43, 0, 0, 3);
    ASSERT_EQ(error_state.pending_error.load(), 0u);
    ASSERT_EQ(screen.write_page->font, 8u);
    print_title_texts();
    ASSERT_EQ(error_state.pending_error.load(), 0u);
    EXPECT_EQ(screen.write_page->cursor_y, 24);
    const image_record* page = screen.write_page;
    const std::vector<uint8_t> actual(page->pixels, page->pixels + 640 * 350);

    const char* update = std::getenv("MICROMETRO_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(expected_bin, std::ios::binary)
            .write(reinterpret_cast<const char*>(actual.data()), std::streamsize(actual.size()));
        ASSERT_TRUE(write_page_png(page, expected_png.c_str()));
        GTEST_SKIP() << "expected image written to " << expected_bin;
    }
    const std::vector<uint8_t> expected = read_file(expected_bin);
    ASSERT_EQ(expected.size(), actual.size()) << "missing or damaged " << expected_bin;
    size_t differing = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        differing += actual[i] != expected[i];
    if (differing != 0) {
        const std::string seen = ::testing::TempDir() + "title_mode9_actual.png";
        write_page_png(page, seen.c_str());
        ADD_FAILURE() << differing << " pixels differ; the page as printed is in " << seen;
    }
}

} // namespace
