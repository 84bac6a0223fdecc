// The data folder: which folder is chosen, the documents folder of the desktop, and the
// data thread's writing, with a folder that cannot be made said once on standard error
// and in the runtime's Italian box.
#include "platform/headless/headless.h"
#include "platform/posix/xdg_documents.h"
#include "runtime/process/data_folder.h"
#include "runtime/process/launch_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
    // A missing file reads as empty text, so a comparison with the expected content fails rather
    // than throws.
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// An empty `environment` or `documents` stands for one that is not there, and an empty `expected`
// means that no folder could be chosen.
struct choice_case {
    const char* what;
    std::vector<std::string> arguments;
    std::string environment;
    std::string documents;
    std::string expected;
};

TEST(data_folder_choice, CommandLineOverEnvironmentOverDocuments) {
    const std::string docs = "/home/mario/Documenti";
    // Only the documents folder gets "/Micrometro" added; a folder from the command line or the
    // environment is used as named. An option without a usable value falls through to the next
    // source: a bare --data-dir gives /srv/classe from the environment, and "--data-dir=" with no
    // environment gives the documents folder.
    const choice_case cases[] = {
        {"documents", {}, "", docs, docs + "/Micrometro"},
        {"environment", {}, "/srv/classe", docs, "/srv/classe"},
        {"command line", {"--data-dir", "/mnt/usb"}, "/srv/classe", docs, "/mnt/usb"},
        {"command line with =", {"--data-dir=/mnt/usb"}, "/srv/classe", docs, "/mnt/usb"},
        {"the last one given", {"--data-dir", "/a", "--data-dir=/b"}, "", docs, "/b"},
        {"other arguments", {"-x", "--data-dir", "/mnt/usb", "y"}, "", docs, "/mnt/usb"},
        {"no value", {"--data-dir"}, "/srv/classe", docs, "/srv/classe"},
        {"empty value", {"--data-dir="}, "", docs, docs + "/Micrometro"},
        {"relative, from the launch directory",
         {"--data-dir", "dati"},
         "",
         docs,
         "/home/mario/lavoro/dati"},
        {"relative environment", {}, "dati/classe", docs, "/home/mario/lavoro/dati/classe"},
        {"no documents folder", {}, "", "", ""},
        {"no documents folder but a choice", {}, "/srv/classe", "", "/srv/classe"},
        {"accented documents",
         {},
         "",
         "/home/nicol\xC3\xB2/Documenti",
         "/home/nicol\xC3\xB2/Documenti/Micrometro"},
    };
    for (const choice_case& c : cases) {
        data_folder_inputs inputs;
        inputs.arguments = c.arguments;
        inputs.environment = c.environment;
        inputs.documents = c.documents;
        // Relative choices are joined to this folder, not to the directory the test runs in:
        // "dati" becomes /home/mario/lavoro/dati.
        inputs.launch_directory = "/home/mario/lavoro";
        EXPECT_EQ(choose_data_folder(inputs), c.expected) << c.what;
    }
}

// The three sources are added one after another, weakest first, and init_data_folder is called
// again after each, so every step shows the new source winning over those already set.
TEST(data_folder_choice, StartUpTakesTheHeadlessDocumentsFolderTheEnvironmentAndArguments) {
    reset_headless_platform();
    headless.documents_folder = "/tmp/documenti-di-prova";
    launch.program_argc = 0;
    launch.program_argv = nullptr;
    launch.launch_directory = "/tmp";
    // The variable may be set in the shell that runs the tests, and it would win over the
    // documents folder.
    unsetenv("MICROMETRO_DATA_DIR");
    init_data_folder();
    EXPECT_EQ(data_folder(), "/tmp/documenti-di-prova/Micrometro");

    setenv("MICROMETRO_DATA_DIR", "/tmp/dall-ambiente", 1);
    init_data_folder();
    EXPECT_EQ(data_folder(), "/tmp/dall-ambiente");

    // Arrays rather than literals, because argv holds pointers to writable char.
    char program[] = "micrometro", option[] = "--data-dir", folder[] = "riga";
    char* argv[] = {program, option, folder, nullptr};
    // The count includes the program's name but not the closing null pointer.
    launch.program_argc = 3;
    launch.program_argv = argv;
    init_data_folder();
    // The relative "riga" is taken from the launch directory /tmp, and it wins although the
    // environment variable is still set.
    EXPECT_EQ(data_folder(), "/tmp/riga");

    // The environment and the launch record outlive this test, and program_argv points at local
    // arrays, so all of it is put back before the function returns.
    unsetenv("MICROMETRO_DATA_DIR");
    launch.program_argc = 0;
    launch.program_argv = nullptr;
    reset_data_folder();
    reset_headless_platform();
}

struct xdg_case {
    const char* what;
    std::string file;
    std::string expected;
};

TEST(xdg_documents, NamedFolderFromUserDirs) {
    // An empty result means that no line named a usable folder. A value has to be quoted and be
    // either absolute or begin with $HOME as a whole name, so "$HOMEx/y" is refused. Closing
    // slashes are dropped: "/data/docs/" gives /data/docs, and "$HOME/" gives /home/u. A backslash
    // before a quote keeps the quote as part of the name.
    const xdg_case cases[] = {
        {"Italian desktop",
         "# comment\nXDG_DESKTOP_DIR=\"$HOME/Scrivania\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n",
         "/home/u/Documenti"},
        {"absolute", "XDG_DOCUMENTS_DIR=\"/data/docs/\"\n", "/data/docs"},
        {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/u"},
        {"escaped quote and blanks", "  XDG_DOCUMENTS_DIR = \"$HOME/Miei \\\"doc\\\"\"\n",
         "/home/u/Miei \"doc\""},
        {"commented out", "#XDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n", ""},
        {"relative is not allowed", "XDG_DOCUMENTS_DIR=\"Documenti\"\n", ""},
        {"other variable only", "XDG_DOCUMENTS_DIRS=\"$HOME/x\"\n", ""},
        {"$HOMEx is no home", "XDG_DOCUMENTS_DIR=\"$HOMEx/y\"\n", ""},
        {"unquoted", "XDG_DOCUMENTS_DIR=$HOME/Documenti\n", ""},
        {"the last line wins", "XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n",
         "/home/u/b"},
        {"empty", "", ""},
    };
    for (const xdg_case& c : cases)
        EXPECT_EQ(xdg_documents_from(c.file, "/home/u"), c.expected) << c.what;
}

TEST(xdg_documents, ConfigFolderThenHomeFallback) {
    const fs::path home =
        fs::temp_directory_path() / ("micrometro-home-" + std::to_string(getpid()));
    // Clears what a stopped run with the same process number may have left; a stale user-dirs.dirs
    // would spoil the first check, which needs the file to be absent.
    fs::remove_all(home);
    fs::create_directories(home / ".config");
    fs::create_directories(home / "altrove");
    // No file: the home folder.
    EXPECT_EQ(xdg_documents_folder(home.string(), ""), home.string());
    // The stream is a temporary, closed at the end of the statement, so the file is complete when
    // the next line reads it.
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n";
    EXPECT_EQ(xdg_documents_folder(home.string(), ""), (home / "Documenti").string());
    // XDG_CONFIG_HOME moves the file; a relative one is ignored.
    std::ofstream(home / "altrove" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Doc\"\n";
    // The two files name different folders, Doc and Documenti, so the result tells which of them
    // was read.
    EXPECT_EQ(xdg_documents_folder(home.string(), (home / "altrove").string()),
              (home / "Doc").string());
    // With the relative value ignored, the search goes back to .config in the home folder.
    EXPECT_EQ(xdg_documents_folder(home.string(), "altrove"), (home / "Documenti").string());
    fs::remove_all(home);
}

// The boxes shown so far, once `count` of them have come (the failure box has a thread of
// its own) and a moment has passed for any further one; at most 10 s.
std::vector<headless_message_box> boxes_once_shown(size_t count) {
    // 1000 waits of 10 ms make the 10 seconds. If too few boxes come, the list is returned as it
    // is and the caller's count check fails.
    for (int waited = 0; waited < 1000 && headless_boxes().size() < count; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Without this pause a second, unwanted box could arrive just after the count was reached and
    // go unnoticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return headless_boxes();
}

// The Italian box a failure shows, as Latin-1: the words, the reason, the hint.
const std::string box_start = "I risultati e le pagine stampate non vengono salvati: ";
// The leading full stop closes the sentence begun by box_start, so a reason placed between the two
// carries none of its own.
const std::string box_end = ".\nL'esercitazione continua. Un'altra cartella si sceglie con "
                            "--data-dir CARTELLA o con MICROMETRO_DATA_DIR.";

// The data folder setting and the headless platform are shared by the whole program, so each test
// starts by resetting both and then works below a root of its own.
class data_thread_test : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_headless_platform();
        root = fs::temp_directory_path() /
               ("micrometro-data-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        // Goes back to no folder having been set at all, the state the first test relies on.
        reset_data_folder();
    }
    void TearDown() override {
        // The data thread may still be writing below root; the folder setting and the files can go
        // only when it has finished.
        wait_for_data_writes(10000);
        reset_data_folder();
        fs::remove_all(root);
    }
    fs::path root;
};

// A folder that was never set differs from one set to an empty name: here records are dropped
// without a word, while NoDocumentsFolderIsSaidOnce expects a message and a box.
TEST_F(data_thread_test, NoFolderChosenWritesAndSaysNothing) {
    ::testing::internal::CaptureStderr();
    append_data_records("r.csv", "H\r\n", {"1\r\n"});
    // The wait comes before the captured text is read, since a message from the data thread could
    // otherwise arrive too late to be seen.
    EXPECT_TRUE(wait_for_data_writes(10000));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(data_thread_test, FolderMadeWhenFirstNeededAndHeaderWrittenOnce) {
    // Two levels are missing below root, so the data thread has to make both.
    const fs::path folder = root / "nuova" / "Micrometro";
    set_data_folder(folder.string());
    EXPECT_FALSE(fs::exists(folder)) << "nothing is made before it is needed";
    append_data_records("r.csv", "H\r\n", {"1\r\n", "2\r\n"});
    append_data_records("r.csv", "H\r\n", {"3\r\n"});
    // The content is passed as a function that returns the bytes. The same name is asked for three
    // times: the first file keeps it, and the later ones get -2 and -3 before the extension.
    write_new_data_file("stampe", "pagina", ".png", [] { return std::vector<uint8_t>{1, 2}; });
    write_new_data_file("stampe", "pagina", ".png", [] { return std::vector<uint8_t>{3}; });
    write_new_data_file("stampe", "pagina", ".png", [] { return std::vector<uint8_t>{4}; });
    ASSERT_TRUE(wait_for_data_writes(10000));
    // Two separate appends with the same header leave a single header line, with the rows in the
    // order of the calls.
    EXPECT_EQ(read_all(folder / "r.csv"), "H\r\n1\r\n2\r\n3\r\n");
    EXPECT_EQ(read_all(folder / "stampe" / "pagina.png"), std::string("\x01\x02"));
    EXPECT_EQ(read_all(folder / "stampe" / "pagina-2.png"), std::string("\x03"));
    EXPECT_EQ(read_all(folder / "stampe" / "pagina-3.png"), std::string("\x04"));
}

// A file of other columns (an earlier version's) keeps every row as it is: the records go
// to the first of r_2.csv, r_3.csv ... that is new or has their header.
TEST_F(data_thread_test, FileOfOtherColumnsIsLeftAndTheRowsGoToTheNextName) {
    set_data_folder(root.string());
    std::ofstream(root / "r.csv", std::ios::binary) << "A;B\r\n1;2\r\n";
    // The first append makes r_2.csv; the second finds its own header there and goes on in that
    // file instead of opening r_3.csv.
    append_data_records("r.csv", "H\r\n", {"1\r\n"});
    append_data_records("r.csv", "H\r\n", {"2\r\n"});
    ASSERT_TRUE(wait_for_data_writes(10000));
    EXPECT_EQ(read_all(root / "r.csv"), "A;B\r\n1;2\r\n");
    EXPECT_EQ(read_all(root / "r_2.csv"), "H\r\n1\r\n2\r\n");

    // With both s.csv and s_2.csv holding other headers, the search has to go on to s_3.csv.
    std::ofstream(root / "s.csv", std::ios::binary) << "A\r\n";
    std::ofstream(root / "s_2.csv", std::ios::binary) << "B\r\n";
    append_data_records("s.csv", "H\r\n", {"3\r\n"});
    ASSERT_TRUE(wait_for_data_writes(10000));
    EXPECT_EQ(read_all(root / "s_2.csv"), "B\r\n");
    EXPECT_EQ(read_all(root / "s_3.csv"), "H\r\n3\r\n");
}

// A folder under a plain file can never be made (the same for root, who may write
// anywhere else); the folder missing from the documents folder likewise.
TEST_F(data_thread_test, FolderThatCannotBeMadeIsSaidOnceAndItsRecordsWaitForTheNextAppend) {
    // A plain file stands where a folder is needed, so making the path below it fails with
    // ENOTDIR, the reason the box is expected to give.
    std::ofstream(root / "file") << "x";
    const fs::path folder = root / "file" / "Micrometro";
    set_data_folder(folder.string());
    ::testing::internal::CaptureStderr();
    // Three appends and three new files make six requests that fail for the same reason.
    for (int i = 1; i <= 3; ++i) {
        append_data_records("r.csv", "H\r\n", {std::to_string(i) + "\r\n"});
        write_new_data_file("stampe", "p", ".png", [] { return std::vector<uint8_t>{1}; });
    }
    // The wait succeeds although nothing could be written: a request that failed counts as dealt
    // with and does not hold up the queue.
    ASSERT_TRUE(wait_for_data_writes(10000));
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Position 0 means the message begins with this text. The system's reason after the last colon
    // is left open here and checked in the box instead.
    EXPECT_EQ(said.find("micrometro: results and printed pages are not kept: cannot make " +
                        folder.string() + ": "),
              0u)
        << said;
    // A single newline shows that the six failures gave one line.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    const std::vector<headless_message_box> boxes = boxes_once_shown(1);
    ASSERT_EQ(boxes.size(), 1u) << "one box for six failures";
    EXPECT_EQ(boxes[0].caption, "Alert");
    EXPECT_EQ(boxes[0].buttons, platform_message_box_buttons::ok);
    // The box text is Latin-1, so the accented letter is the single byte F2. The folder's name
    // comes next, then the system's words for the error in brackets.
    const std::string reason_start = box_start + "non si pu\xF2 creare la cartella " +
                                     folder.string() + " (" + std::strerror(ENOTDIR) + ")";
    EXPECT_EQ(boxes[0].text, reason_start + box_end);

    // Once the folder can be made, the records held go first.
    fs::remove(root / "file");
    // This append tries the folder again. Rows 1 to 3 have been held in memory since the failures
    // and are written ahead of row 4, under one header.
    append_data_records("r.csv", "H\r\n", {"4\r\n"});
    ASSERT_TRUE(wait_for_data_writes(10000));
    EXPECT_EQ(read_all(folder / "r.csv"), "H\r\n1\r\n2\r\n3\r\n4\r\n");
}

TEST_F(data_thread_test, NoDocumentsFolderIsSaidOnce) {
    // An empty name stands for a desktop without a documents folder, as choose_data_folder returns
    // it in that case.
    set_data_folder("");
    ::testing::internal::CaptureStderr();
    append_data_records("r.csv", "H\r\n", {"1\r\n"});
    append_data_records("r.csv", "H\r\n", {"2\r\n"});
    ASSERT_TRUE(wait_for_data_writes(10000));
    // The whole captured text is compared, so the second append must not have added anything to
    // it.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "micrometro: results and printed pages are not kept: no documents folder "
              "(--data-dir DIR chooses a folder)\n");
    const std::vector<headless_message_box> boxes = boxes_once_shown(1);
    ASSERT_EQ(boxes.size(), 1u);
    // This reason names no folder and has no system error in brackets, as there was no path to
    // try.
    EXPECT_EQ(boxes[0].text, box_start + "non c'\xE8 una cartella dei documenti" + box_end);
}

// A folder named with letters beyond Latin-1 is shown with '?' for them in the box, whose
// texts are single bytes; standard error keeps the name as it is.
TEST_F(data_thread_test, FailureBoxShowsTheFolderInTheBoxsLetters) {
    std::ofstream(root / "file") << "x";
    // The name mixes three kinds of letter: C3 A0 and C2 AA are UTF-8 for characters that Latin-1
    // has, while the three bytes E2 80 93 are a dash that it lacks.
    const fs::path folder = root / "file" / "Citt\xC3\xA0 \xE2\x80\x93 5\xC2\xAA";
    set_data_folder(folder.string());
    ::testing::internal::CaptureStderr();
    append_data_records("r.csv", "H\r\n", {"1\r\n"});
    ASSERT_TRUE(wait_for_data_writes(10000));
    // The path is looked for with its UTF-8 bytes unchanged.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(folder.string()), std::string::npos);
    const std::vector<headless_message_box> boxes = boxes_once_shown(1);
    ASSERT_EQ(boxes.size(), 1u);
    // The letters with a Latin-1 form become the single bytes E0 and AA. The dash becomes one '?',
    // not one for each of its three bytes. The bracket after the name opens the system's reason.
    EXPECT_NE(boxes[0].text.find((root / "file").string() + "/Citt\xE0 ? 5\xAA ("),
              std::string::npos)
        << boxes[0].text;
}

} // namespace
