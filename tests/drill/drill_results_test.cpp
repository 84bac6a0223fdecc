// The class results file: its fields and rows as a spreadsheet reads them, the rows the
// drill writes for a known exercise, and the printed report's job title and kept copy.
#include "drill/class_results.h"
#include "drill/drill_state.h"
#include "platform/headless/headless.h"
#include "runtime/core/code_page_437.h"
#include "runtime/printer/print_queue.h"
#include "runtime/printer/printer.h"
#include "runtime/process/data_folder.h"
#include "runtime/process/kept_pages.h"
#include "tests/drill/drill_harness.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The cases below fill these in order: a label shown on failure, the text as a student could type
// it, and the exact characters expected in the file.
struct field_case {
    const char* what;
    std::string text;
    std::string field;
};

// The cases fix three rules. A text that begins with =, +, -, @ or a tab gets an apostrophe in
// front and is put in quotes. A semicolon, a quote, a line end or a blank at either end also asks
// for quotes, and inner quotes are doubled. Other text passes unchanged, so the minus in
// ROSSI-BIANCHI adds nothing. For example, ="A";1 needs all of it and becomes "'=""A"";1".
TEST(results_file, TextFieldsStayOneFieldAndNeverAFormula) {
    const field_case cases[] = {
        {"plain", "MARIO ROSSI", "MARIO ROSSI"},
        {"accented", "NICOL\xC3\x92 \xC3\xA8", "NICOL\xC3\x92 \xC3\xA8"},
        {"semicolon", "ROSSI;BIANCHI", "\"ROSSI;BIANCHI\""},
        {"quote", "D\"ARCO", "\"D\"\"ARCO\""},
        {"apostrophe", "D'ARCO", "D'ARCO"},
        {"line end", "A\r\nB", "\"A\r\nB\""},
        {"formula", "=1+1", "\"'=1+1\""},
        {"plus", "+39", "\"'+39\""},
        {"minus", "-5", "\"'-5\""},
        {"at", "@SUM(A1)", "\"'@SUM(A1)\""},
        {"formula with quote and semicolon", "=\"A\";1", "\"'=\"\"A\"\";1\""},
        {"tab first", "\tX", "\"'\tX\""},
        {"minus inside", "ROSSI-BIANCHI", "ROSSI-BIANCHI"},
        {"leading blank", " ROSSI", "\" ROSSI\""},
        {"trailing blank", "ROSSI ", "\"ROSSI \""},
        {"empty", "", ""},
    };
    for (const field_case& c : cases)
        EXPECT_EQ(results_text_field(c.text), c.field) << c.what;
}

TEST(results_file, HundredthsWithADecimalComma) {
    EXPECT_EQ(results_hundredths(1232), "12,32");
    EXPECT_EQ(results_hundredths(1230), "12,30");
    EXPECT_EQ(results_hundredths(100), "1,00");
    // Below ten hundredths the second part needs its leading zero: 5 is 0,05 and not 0,5.
    EXPECT_EQ(results_hundredths(5), "0,05");
    EXPECT_EQ(results_hundredths(0), "0,00");
    EXPECT_EQ(results_hundredths(2499), "24,99");
    // In C++ both -101 / 100 and -101 % 100 are -1, so the sign has to be kept once, in front, and
    // left out after the comma.
    EXPECT_EQ(results_hundredths(-101), "-1,01");
}

TEST(results_file, HeaderAndRows) {
    // The three bytes in front are the UTF-8 byte order mark, by which a spreadsheet recognises
    // the encoding. They stand in a literal of their own because the D and a of "Data" are hex
    // digits and would be read as part of the last escape.
    EXPECT_EQ(results_header(), "\xEF\xBB\xBF"
                                "Data;Ora;Alunno;Esercizio;Letture;Lettura;"
                                "Misura da impostare (mm);Impostazione (mm);Esito;"
                                "Aiuto;Errore;Compito\r\n");
    // The member right is not set before the first comparison, so ERRATA there counts on its
    // default being false.
    results_row row;
    row.date = "2026-12-15";
    row.time = "10:32:05";
    row.name = "=1+1";
    row.exercise = 3;
    row.readings = 20;
    row.reading = 7;
    row.target_hundredths = 1232;
    row.setting_hundredths = 1231;
    row.help = "SPIEGAZIONI";
    row.error = "CENTESIMI";
    row.task = "LEGGERE";
    EXPECT_EQ(results_row_text(row), "2026-12-15;10:32:05;\"'=1+1\";3;20;7;12,32;12,31;ERRATA;"
                                     "SPIEGAZIONI;CENTESIMI;LEGGERE\r\n");
    // The same row is used again, so the date, time, exercise and measurement carry over. An empty
    // error still keeps its place between two semicolons, which leaves the task in the twelfth
    // column.
    row.name = "NICOL\xC3\x92";
    row.setting_hundredths = 1232;
    row.right = true;
    row.help = "NESSUNO";
    row.error = "";
    row.task = "IMPOSTARE";
    EXPECT_EQ(results_row_text(row),
              "2026-12-15;10:32:05;NICOL\xC3\x92;3;20;7;12,32;12,32;ESATTA;NESSUNO;;IMPOSTARE\r\n");
}

TEST(results_file, NamesFromCodePage437) {
    // The length is passed along because a 0 stands inside the name and must come out as a blank,
    // not end the text.
    const uint8_t name[] = {'N',  'I',  'C',  'O',  'L',  0x95, ' ', 0x8A, 0x85, 0x97,
                            0x8D, 0x82, 0x87, 0xF8, 0x90, 0x80, 1,   0,    127};
    EXPECT_EQ(
        cp437_to_utf8(name, sizeof name),
        "NICOL\xC3\xB2 \xC3\xA8\xC3\xA0\xC3\xB9\xC3\xAC\xC3\xA9\xC3\xA7\xC2\xB0\xC3\x89\xC3\x87"
        "\xE2\x98\xBA \xE2\x8C\x82");
    // No code may turn into a line end or a tab, which would break up a row. Only the semicolon
    // and the quote come through as themselves, and results_text_field puts those in quotes.
    for (int code = 0; code < 256; ++code) {
        const std::string text = cp437_to_utf8(reinterpret_cast<const uint8_t*>(&code), 1);
        EXPECT_EQ(text.find_first_of("\r\n\t;\"", 0),
                  code == ';' || code == '"' ? 0u : std::string::npos)
            << code;
    }
}

// Binary mode keeps each "\r\n" as it was written. A file that can't be opened gives an empty
// string, which the callers see as missing rows.
std::string read_all(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Gives one 32-bit word per pixel, to compare with the pixels of a headless page. A file that
// can't be read or decoded gives an empty vector.
std::vector<uint32_t> read_png(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> words;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return words;
    // Set only after the header is read, because that call fills in the format found in the file;
    // this asks libpng to convert to BGRA.
    image.format = PNG_FORMAT_BGRA;
    words.resize(size_t(image.width) * size_t(image.height));
    if (!png_image_finish_read(&image, nullptr, words.data(), 0, nullptr)) words.clear();
    return words;
}

// The known exercise of the statistics tests, in the order played.
struct known_reading {
    // The keys start from the measurement's whole millimetres: "-" at 19,00 sets 18,99, and ten
    // "*" and a "-" at 23,00 go through 24,00 to 23,99.
    int mm, hundredths;
    const char* keys;
    const char* row; // measurement;setting;verdict
};
// The wrong readings cover different errors. 3,04 for 3,40 differs only in hundredths, 18,99 for
// 19,99 by a whole millimetre, while 8,80 for 8,08 lies in the other half millimetre and is also
// off within it.
const known_reading known_exercise[] = {
    {12, 30, "***", "12,30;12,30;ESATTA;NESSUNO;;IMPOSTARE"},
    {12, 30, "***+", "12,30;12,31;ERRATA;NESSUNO;CENTESIMI;IMPOSTARE"},
    {5, 7, "+++++++", "5,07;5,07;ESATTA;NESSUNO;;IMPOSTARE"},
    {23, 99, "**********-", "23,99;23,99;ESATTA;NESSUNO;;IMPOSTARE"},
    {3, 40, "++++", "3,40;3,04;ERRATA;NESSUNO;CENTESIMI;IMPOSTARE"},
    {1, 0, "", "1,00;1,00;ESATTA;NESSUNO;;IMPOSTARE"},
    {10, 50, "*****", "10,50;10,50;ESATTA;NESSUNO;;IMPOSTARE"},
    {19, 99, "-", "19,99;18,99;ERRATA;NESSUNO;MM;IMPOSTARE"},
    {7, 25, "**+++++", "7,25;7,25;ESATTA;NESSUNO;;IMPOSTARE"},
    {8, 8, "********", "8,08;8,80;ERRATA;NESSUNO;MEZZO MM+CENTESIMI;IMPOSTARE"},
};

// The measurement must be set before its keys are typed, as they count from it. "C" ends the
// setting, "S" confirms it and "x" leaves the verdict; after the tenth reading that "x" leads to
// the statistics.
void play_known_exercise() {
    for (const known_reading& r : known_exercise) {
        set_measurement(r.mm, r.hundredths);
        type_ahead(std::string(r.keys) + "CS" + "x");
    }
}

class drill_results_test : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("micrometro-results-" + std::to_string(getpid()));
        fs::remove_all(folder);
        start_drill(); // builds the runtime's state on first use, which chooses no folder
        set_data_folder(folder.string());
    }
    void TearDown() override {
        // The order matters: the program stops first, then pending writes finish, and only then is
        // the folder given up and removed, so that no late write brings it back.
        stop_drill();
        wait_for_data_writes(10000);
        set_printed_page_keeper(nullptr);
        reset_data_folder();
        fs::remove_all(folder);
    }
    fs::path folder;
};

// Rows of the file after the header, each split at its date and time.
std::vector<std::string> rows_after_time(const std::string& text) {
    std::vector<std::string> rows;
    const std::regex moment("[0-9]{4}-[0-9]{2}-[0-9]{2};[0-9]{2}:[0-9]{2}:[0-9]{2};(.*)");
    // The header is skipped by its length alone; its text is compared by the test itself.
    size_t at = results_header().size();
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at, end - at);
        std::smatch parts;
        // A line without a date and time is kept behind a "?" instead of dropped, so a stray line,
        // such as a second header, makes the comparison fail.
        rows.push_back(std::regex_match(line, parts, moment) ? parts[1].str() : "?" + line);
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return rows;
}

TEST_F(drill_results_test, TwoExercisesGiveARowPerReadingInTheOrderPlayed) {
    start_exercise_of_ten("verdi");
    EXPECT_FALSE(fs::exists(folder)) << "nothing is written before an exercise ends";
    play_known_exercise();
    ASSERT_EQ(screen_row(1), "       *******************   STATISTICHE  *********************");
    ASSERT_TRUE(wait_for_data_writes(10000));
    std::vector<std::string> expected;
    for (size_t i = 0; i < std::size(known_exercise); ++i)
        expected.push_back("VERDI;1;10;" + std::to_string(i + 1) + ";" + known_exercise[i].row);
    const std::string text = read_all(folder / RESULTS_FILE_NAME);
    EXPECT_EQ(text.substr(0, results_header().size()), results_header());
    EXPECT_EQ(rows_after_time(text), expected);

    // The next student, typed with accented letters, a semicolon and an equals sign first.
    type_keys("N");
    // "x" leaves the title, "\r" ends the name, "s" confirms it and "S" chooses ten readings. The
    // plain letters of the name become capitals, while the accented ones stay small.
    type_keys("x=nicol\xF2;\xE8\rsS");
    play_known_exercise();
    ASSERT_TRUE(wait_for_data_writes(10000));
    // The new rows are added to the earlier ones: the second exercise must extend the file,
    // counting its readings from 1 again under exercise number 2.
    for (size_t i = 0; i < std::size(known_exercise); ++i)
        expected.push_back("\"'=NICOL\xC3\xB2;\xC3\xA8\";2;10;" + std::to_string(i + 1) + ";" +
                           known_exercise[i].row);
    EXPECT_EQ(rows_after_time(read_all(folder / RESULTS_FILE_NAME)), expected);
}

TEST_F(drill_results_test, ReportCarriesTheStudentsTitleAndIsKeptAsPrinted) {
    reset_headless_platform();
    // A known title and no owner to start from, so that the values checked later can only come
    // from the report.
    set_printer_job_title("Document");
    set_printer_job_owner("");
    start_keeping_printed_pages();
    start_exercise_of_ten("nicol\xF2");
    EXPECT_EQ(printer_job_title(), "Document") << "the name alone names no job";
    play_known_exercise();
    type_keys("S");
    EXPECT_EQ(printer_job_title(), "Micrometro - NICOL\xC3\xB2");
    EXPECT_EQ(printer_job_owner(), "NICOL\xC3\xB2");
    // The page goes out as at the program's end.
    run_on_program_thread([] { flush_printer_at_exit(10000); });
    ASSERT_TRUE(wait_for_printing(10000));
    ASSERT_TRUE(wait_for_data_writes(10000));
    const std::vector<headless_printed_page> printed = headless_pages();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].title, "Micrometro - NICOL\xC3\xB2");
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder / KEPT_PAGES_FOLDER))
        kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    // In the file name the accented letter is reduced to a plain small o, while the job title
    // keeps it.
    EXPECT_TRUE(std::regex_match(kept[0].filename().string(),
                                 std::regex("[0-9-]{10}_[0-9-]{8}_NICOLo\\.png")))
        << kept[0];
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print every pixel.
    EXPECT_TRUE(read_png(kept[0]) == printed[0].pixels);
}

} // namespace
