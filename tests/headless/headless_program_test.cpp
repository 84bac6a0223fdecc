// The whole drill on the headless platform, as a program: started with a key script, it
// plays an exercise from the title to the printed report and ends through its exit
// question. What it showed and printed comes back as PNG files; what it keeps in its data
// folder (the class results file, the copies of printed pages) is read back too.
#include "tests/printer/printer_test_support.h"
#include "tests/support/glyph_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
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
    std::string errors; // what the program wrote to standard error
    std::string said;   // what it wrote to standard output
};

// How the program is started besides its keys.
struct run_options {
    std::vector<std::pair<std::string, std::string>> environment;
    bool as_nobody = false; // without root's right to write anywhere
    std::string program = HEADLESS_PROGRAM;
    std::vector<std::string> arguments;
};

// Runs the headless program with the key script; gives up after four minutes.
run_result run_program(const std::string& keys, const std::string& name,
                       const run_options& options = {}) {
    run_result result;
    result.output = fs::temp_directory_path() / ("micrometro-headless-" + name);
    fs::remove_all(result.output);
    fs::create_directories(result.output);
    chmod(result.output.c_str(), 0777);
    const fs::path errors = result.output / "stderr.txt";
    const pid_t child = fork();
    if (child == 0) {
        setenv("MICROMETRO_HEADLESS_KEYS", keys.c_str(), 1);
        setenv("MICROMETRO_HEADLESS_OUTPUT", result.output.c_str(), 1);
        for (const auto& [variable, value] : options.environment)
            setenv(variable.c_str(), value.c_str(), 1);
        if (!freopen(errors.c_str(), "w", stderr)) _exit(126);
        if (!freopen((result.output / "stdout.txt").c_str(), "w", stdout)) _exit(126);
        if (options.as_nobody &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(125);
        alarm(240);
        std::vector<char*> argv = {const_cast<char*>(options.program.c_str())};
        for (const std::string& argument : options.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(options.program.c_str(), argv.data());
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
    std::ifstream said(errors);
    result.errors.assign(std::istreambuf_iterator<char>(said), std::istreambuf_iterator<char>());
    std::ifstream out(result.output / "stdout.txt");
    result.said.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
    return result;
}

// One student's exercise of ten readings, from the title to the print question.
std::string student_script(const std::string& spaced_name) {
    std::string keys = "x " + spaced_name + " Enter S S"; // title, name, confirmed, ten
    for (int reading = 0; reading < 10; ++reading)
        keys += " C S x"; // the setting as it stands, confirmed, verdict left
    return keys;
}

std::string exercise_script() {
    std::string keys = student_script("R O S S I");
    keys += " S";      // print the results
    keys += " F1 S x"; // at the title: leave, and the key of the end prompt
    return keys;
}

// The errors the statistics pages showed, exercise by exercise.
std::vector<int> errors_shown(const run_result& run) {
    std::vector<int> shown;
    const std::regex counts("NUMERO LETTURE: 10     NUMERO ERRORI: ([0-9]+)");
    bool on_statistics = false;
    for (const png_pixels& frame : run.frames) {
        const std::vector<std::string> rows = screen_rows(frame);
        std::smatch parts;
        const bool statistics = rows.size() > 2 && std::regex_match(rows[2], parts, counts);
        if (statistics && !on_statistics) shown.push_back(std::stoi(parts[1].str()));
        on_statistics = statistics;
    }
    return shown;
}

TEST(headless_program, plays_an_exercise_from_the_title_to_the_printed_report) {
    const run_result run = run_program(exercise_script(), "exercise");
    EXPECT_EQ(run.status, 0);
    ASSERT_GE(run.frames.size(), 10u);

    // The title screen is the desktop's, pixel for pixel.
    const png_pixels expected_title = read_png(fs::path(TEST_DATA_DIR) / "title_mode9.png");
    bool title_seen = false;
    for (const png_pixels& frame : run.frames)
        title_seen = title_seen ||
                     (frame.width == expected_title.width &&
                      frame.height == expected_title.height && frame.words == expected_title.words);
    EXPECT_TRUE(title_seen);

    bool name_seen = false;
    for (const png_pixels& frame : run.frames)
        name_seen = name_seen || shows(frame, "NOME ALUNNO:ROSSI");
    EXPECT_TRUE(name_seen);
    // Every reading is confirmed at the measurement's whole millimetres, which is right
    // only for a measurement without hundredths: nearly always ten errors, but not always
    // (the rows test below checks each verdict); the report says what the page said.
    const std::vector<int> errors = errors_shown(run);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(shows(run.frames.back(), "Press any key to continue"));

    // The report, sent when the program ended.
    ASSERT_EQ(run.pages.size(), 1u);
    const png_pixels& page = run.pages[0];
    ASSERT_EQ(page.width, PAGE_WIDTH);
    ASSERT_EQ(page.height, PAGE_HEIGHT);
    init_glyph_tables(); // the glyphs the page is read with
    const ink_at ink = sent_page_ink(page.words);
    EXPECT_EQ(row_text(ink, 3),
              "NUMERO LETTURE: 10     NUMERO ERRORI: " + std::to_string(errors[0]));
    EXPECT_EQ(row_text(ink, 4), "                          NOME:ROSSI");
}

std::string read_all(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(headless_program, TwoStudentsLeaveTheirRowsAndTheKeptPageIsThePrintedOne) {
    const fs::path data = fs::temp_directory_path() / "micrometro-headless-data" / "Micrometro";
    fs::remove_all(data.parent_path());
    std::string keys = student_script("R O S S I") + " N"; // no report for the first
    keys += " " + student_script("= D ' \u00e8 Space 1 + 1") + " S F1 S x";
    run_options options;
    options.environment = {{"MICROMETRO_DATA_DIR", data.string()}};
    const run_result run = run_program(keys, "two-students", options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    const std::vector<int> errors = errors_shown(run);
    ASSERT_EQ(errors.size(), 2u);

    // Each reading was confirmed at the measurement's whole millimetres: right exactly when
    // the measurement has no hundredths.
    const std::string text = read_all(data / "risultati.csv");
    const std::string header = "\xEF\xBB\xBF"
                               "Data;Ora;Alunno;Esercizio;Letture;Lettura;"
                               "Misura da impostare (mm);Impostazione (mm);Esito;Aiuto;Errore;"
                               "Compito\r\n";
    ASSERT_EQ(text.substr(0, header.size()), header);
    const std::regex row("[0-9]{4}-[0-9]{2}-[0-9]{2};[0-9]{2}:[0-9]{2}:[0-9]{2};(ROSSI|\"'=D'"
                         "\xC3\xA8 1\\+1\");([12]);10;([0-9]+);([0-9]+),([0-9]{2});([0-9]+),00;"
                         "(ESATTA|ERRATA);NESSUNO;(|MEZZO MM|CENTESIMI|MEZZO MM\\+CENTESIMI);"
                         "IMPOSTARE");
    std::vector<int> wrong(2, 0), readings(2, 0);
    size_t at = header.size();
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, row)) << line;
        const int exercise = std::stoi(parts[2].str()) - 1;
        EXPECT_EQ(parts[1].str() == "ROSSI", exercise == 0) << line;
        EXPECT_EQ(std::stoi(parts[3].str()), ++readings[size_t(exercise)]) << line;
        EXPECT_EQ(parts[4].str(), parts[6].str()) << line;
        EXPECT_EQ(parts[7].str() == "ESATTA", parts[5].str() == "00") << line;
        EXPECT_EQ(parts[8].str().empty(), parts[7].str() == "ESATTA") << line;
        wrong[size_t(exercise)] += parts[7].str() == "ERRATA";
    }
    EXPECT_EQ(readings, std::vector<int>({10, 10}));
    EXPECT_EQ(wrong, errors) << "the errors the statistics pages showed";

    // The report of the second student, kept as printed.
    ASSERT_EQ(run.pages.size(), 1u);
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(data / "stampe"))
        kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(std::regex_match(kept[0].filename().string(),
                                 std::regex("[0-9-]{10}_[0-9-]{8}_D_e_1_1\\.png")))
        << kept[0];
    const png_pixels copy = read_png(kept[0]);
    EXPECT_EQ(copy.width, run.pages[0].width);
    EXPECT_EQ(copy.height, run.pages[0].height);
    EXPECT_TRUE(copy.words == run.pages[0].words) << "the kept page is the printed one";
    fs::remove_all(data.parent_path());
}

// A data folder that cannot be made (under a plain file, or in a folder the program may
// not write): the exercise and its report are as ever, and one line says why.
TEST(headless_program, DataFolderThatCannotBeWrittenChangesNothingButOneLine) {
    const fs::path root = fs::temp_directory_path() / "micrometro-unwritable-data";
    fs::remove_all(root);
    fs::create_directories(root / "read-only");
    chmod((root / "read-only").c_str(), 0555);
    std::ofstream(root / "file") << "x";
    struct unwritable_case {
        const char* what;
        fs::path folder;
        bool as_nobody;
    };
    std::vector<unwritable_case> cases = {
        {"under a plain file", root / "file" / "Micrometro", false}};
    // Root may write anywhere: the program then runs as nobody, from a copy that nobody can
    // reach (the build folder may lie in a folder that only its owner may enter).
    cases.push_back({"read-only", root / "read-only" / "Micrometro", geteuid() == 0});
    const fs::path program_copy = root / "bin" / "micrometro";
    fs::create_directories(program_copy.parent_path());
    fs::copy_file(HEADLESS_PROGRAM, program_copy);
    chmod(root.c_str(), 0755);
    chmod(program_copy.parent_path().c_str(), 0755);
    chmod(program_copy.c_str(), 0755);
    for (const unwritable_case& c : cases) {
        run_options options;
        options.environment = {{"MICROMETRO_DATA_DIR", c.folder.string()}};
        options.as_nobody = c.as_nobody;
        if (c.as_nobody) options.program = program_copy.string();
        const run_result run = run_program(exercise_script(), "unwritable", options);
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(errors_shown(run).size(), 1u) << c.what;
        ASSERT_EQ(run.pages.size(), 1u) << c.what;
        init_glyph_tables();
        const ink_at ink = sent_page_ink(run.pages[0].words);
        EXPECT_EQ(row_text(ink, 4), "                          NOME:ROSSI") << c.what;
        EXPECT_EQ(
            run.errors.find("micrometro: results and printed pages are not kept: cannot make " +
                            c.folder.string() + ": "),
            0u)
            << c.what << ": " << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_FALSE(fs::exists(c.folder)) << c.what;
    }
    fs::remove_all(root);
}

// Pixels of the colours the help levels pick the parts out with (yellow, light cyan, light
// magenta), in a frame.
int picked_out_pixels(const png_pixels& frame) {
    int count = 0;
    for (uint32_t word : frame.words) {
        const uint32_t rgb = word & 0xFFFFFF;
        count += rgb == 0xFFFF55 || rgb == 0x55FFFF || rgb == 0xFF55FF;
    }
    return count;
}

// The defaults given by name are the drill as it always was: the title as the reference,
// nothing picked out, no explanation, the report without an added line.
TEST(headless_program, DefaultHelpAndExerciseGivenByNameChangeNothing) {
    const fs::path data = fs::temp_directory_path() / "micrometro-defaults-data";
    fs::remove_all(data);
    run_options options;
    options.arguments = {"--aiuto", "nessuno", "--compito=impostare", "--data-dir", data.string()};
    const run_result run = run_program(exercise_script(), "defaults", options);
    fs::remove_all(data);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    const png_pixels expected_title = read_png(fs::path(TEST_DATA_DIR) / "title_mode9.png");
    bool title_seen = false;
    for (const png_pixels& frame : run.frames) {
        title_seen = title_seen || frame.words == expected_title.words;
        EXPECT_EQ(picked_out_pixels(frame), 0);
        EXPECT_FALSE(shows(frame, "LA MISURA GIUSTA:"));
    }
    EXPECT_TRUE(title_seen);
    EXPECT_EQ(errors_shown(run).size(), 1u);
    ASSERT_EQ(run.pages.size(), 1u);
    init_glyph_tables();
    const ink_at ink = sent_page_ink(run.pages[0].words);
    EXPECT_EQ(row_text(ink, 4), "                          NOME:ROSSI");
    EXPECT_EQ(row_text(ink, 5), "");
    EXPECT_EQ(row_text(ink, 6), "                  RISPOSTE ESATTE: risposta > misura");
}

// A reading exercise with explanations, from the title to the printed report, with its rows
// kept beside a results file of the earlier version's columns, which stays as it was.
TEST(headless_program, ReadingExerciseWithExplanationsKeepsItsRowsApartFromAnOlderFile) {
    const fs::path data = fs::temp_directory_path() / "micrometro-reading-data" / "Micrometro";
    fs::remove_all(data.parent_path());
    fs::create_directories(data);
    const std::string older = "\xEF\xBB\xBF"
                              "Data;Ora;Alunno;Esercizio;Letture;Lettura;Misura da impostare (mm);"
                              "Impostazione (mm);Esito\r\n"
                              "2026-12-01;09:00:00;BIANCHI;1;10;1;3,00;3,00;ESATTA\r\n";
    std::ofstream(data / "risultati.csv", std::ios::binary) << older;
    // Each item: 1,00 typed and confirmed (wrong unless the measurement is 1,00), the verdict
    // left, the explanation left; after a right one the second x is a key the next reading
    // item ignores.
    std::string keys = "x R O S S I Enter S S";
    for (int reading = 0; reading < 10; ++reading)
        keys += " 1 Enter S x x";
    keys += " S F1 S x";
    run_options options;
    options.environment = {{"MICROMETRO_DATA_DIR", data.string()},
                           {"MICROMETRO_COMPITO", "leggere"}};
    options.arguments = {"--aiuto", "spiegazioni"};
    const run_result run = run_program(keys, "reading", options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    const std::vector<int> errors = errors_shown(run);
    ASSERT_EQ(errors.size(), 1u);
    int explanations = 0;
    bool reading_item_seen = false;
    for (const png_pixels& frame : run.frames) {
        reading_item_seen = reading_item_seen || shows(frame, "LA TUA LETTURA: 1_");
        if (shows(frame, "LA MISURA GIUSTA:") && shows(frame, "LA TUA RISPOSTA:   1 mm + 0,00 mm"))
            ++explanations;
    }
    EXPECT_TRUE(reading_item_seen);
    EXPECT_GE(explanations, errors[0]);

    EXPECT_EQ(read_all(data / "risultati.csv"), older);
    const std::string text = read_all(data / "risultati_2.csv");
    const std::string header = "\xEF\xBB\xBF"
                               "Data;Ora;Alunno;Esercizio;Letture;Lettura;"
                               "Misura da impostare (mm);Impostazione (mm);Esito;Aiuto;Errore;"
                               "Compito\r\n";
    ASSERT_EQ(text.substr(0, header.size()), header);
    const std::regex row("[0-9-]{10};[0-9:]{8};ROSSI;1;10;[0-9]+;[0-9]+,[0-9]{2};1,00;"
                         "(ESATTA|ERRATA);SPIEGAZIONI;([A-Z +]*);LEGGERE");
    int rows = 0, wrong = 0;
    for (size_t at = header.size(); at < text.size();) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, row)) << line;
        ++rows;
        wrong += parts[1].str() == "ERRATA";
        EXPECT_EQ(parts[2].str().empty(), parts[1].str() == "ESATTA") << line;
    }
    EXPECT_EQ(rows, 10);
    EXPECT_EQ(wrong, errors[0]);

    // The report names the exercise and the help level in one line under the name.
    ASSERT_EQ(run.pages.size(), 1u);
    init_glyph_tables();
    const ink_at ink = sent_page_ink(run.pages[0].words);
    EXPECT_EQ(row_text(ink, 4), "                          NOME:ROSSI");
    EXPECT_EQ(row_text(ink, 5), "                     ESERCIZIO: LEGGERE   AIUTO: SPIEGAZIONI");
    EXPECT_EQ(row_text(ink, 7), "                  RISPOSTE ESATTE: risposta > misura");
    fs::remove_all(data.parent_path());
}

// --help and --version print and end at once; a mistyped option or a missing value is one
// line on standard error and the drill starts all the same.
TEST(headless_program, CommandLineHelpVersionAndMistakes) {
    run_options help;
    help.arguments = {"--help"};
    const run_result helped = run_program("x", "help", help);
    EXPECT_EQ(helped.status, 0);
    EXPECT_TRUE(helped.frames.empty());
    for (const char* text :
         {"Uso: micrometro", "Usage: micrometro", "--aiuto nessuno|spiegazioni|guidato",
          "--compito impostare|leggere|misto", "--data-dir CARTELLA", "MICROMETRO_DATA_DIR",
          "MICROMETRO_AIUTO", "MICROMETRO_COMPITO", "--version", "Default data folder: "})
        EXPECT_NE(helped.said.find(text), std::string::npos) << text << "\n" << helped.said;

    run_options version;
    version.arguments = {"--version"};
    const run_result versioned = run_program("x", "version", version);
    EXPECT_EQ(versioned.status, 0);
    EXPECT_TRUE(
        std::regex_match(versioned.said, std::regex("micrometro [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << versioned.said;

    struct mistake {
        std::vector<std::string> arguments;
        const char* said;
    };
    for (const mistake& m : std::vector<mistake>{
             {{"--aiutto", "guidato"}, "micrometro: unknown option --aiutto guidato ignored"},
             {{"--aiuto", "tanto"}, "micrometro: unknown value \"tanto\" for --aiuto"},
             {{"--data-dir"}, "micrometro: --data-dir without a value"}}) {
        run_options options;
        options.arguments = m.arguments;
        const run_result run = run_program("F1 S x", "mistake", options); // leaves at the title
        EXPECT_EQ(run.status, 0) << m.said;
        EXPECT_EQ(run.errors.rfind(m.said, 0), 0u) << run.errors;
        bool title_seen = false;
        for (const png_pixels& frame : run.frames)
            title_seen = title_seen || shows(frame, "PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO");
        EXPECT_TRUE(title_seen) << m.said;
    }
}

} // namespace
