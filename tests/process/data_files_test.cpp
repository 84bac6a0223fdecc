// The platform's file services on this system: appends that keep every record whole
// while other programs append to the same file, and new files that appear whole and
// never replace one that exists.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own, so a test may count the entries in it and use plain
// names such as f.csv.
class data_files_test : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process number keeps test programs running at the same time apart, and the test name
        // keeps the tests of one run apart. The name is known only while a test runs, which is why
        // it is read here.
        folder = fs::temp_directory_path() /
                 ("micrometro-files-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder with the same name; removing one that does
        // not exist is no error.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

std::string read_all(const fs::path& path) {
    // Binary mode keeps CR LF as it stands in the file. A file that cannot be opened reads as an
    // empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Lines without their CR LF.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        // Text after the last CR LF counts as a line too: "a\r\nb" gives "a" and "b", while
        // "a\r\n" gives just "a". Moving past the end by two then stops the loop.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The three leading bytes are the UTF-8 byte order mark. A hex escape runs on through every
// following hex digit, so the text after \xBF must not begin with one; the 'w' of "writer" ends
// it.
const std::string header = "\xEF\xBB\xBFwriter;number;filler;end\r\n";

// A record of `writer`, number `n`, of a length that varies from 20 to about 700 bytes, so
// that records of several writers meet across the system's page boundaries.
std::string record_of(char writer, int n) {
    // The filler length follows from the number, so a reader can tell a record with bytes lost
    // from its middle: number 1 has 37, number 19 has 703 % 683 = 20, number 683 has none.
    return std::string(1, writer) + ";" + std::to_string(n) + ";" +
           std::string(size_t((n * 37) % 683), 'x') + ";end\r\n";
}

void append_records(const std::string& path, char writer, int count) {
    for (int n = 1; n <= count; ++n) {
        std::string failure;
        // Each record is an append of its own, which gives other writers a chance to come in
        // between. A failure is only printed, since a test failure noted in a forked child would
        // not reach the parent; the missing record shows later in the counts.
        if (platform_append_to_file(path, header, {record_of(writer, n)}, failure) !=
            platform_append_status::written)
            std::fprintf(stderr, "append %c %d: %s\n", writer, n, failure.c_str());
    }
}

// Returns the child's process number to the parent, which has to wait for it.
pid_t start_appender(const std::string& path, char writer, int count) {
    const pid_t child = fork();
    if (child == 0) {
        append_records(path, writer, count);
        // Leaves at once, without running the exit handlers and static destructors copied from the
        // test program, and keeps the child from going on with the rest of the test.
        _exit(0);
    }
    return child;
}

TEST_F(data_files_test, TwoProgramsAndAThreadAppendingAtOnceLeaveEveryRecordWhole) {
    const std::string path = (folder / "risultati.csv").string();
    constexpr int count = 1500;
    // Both children are forked before the thread starts: a fork copies only the calling thread,
    // and a lock held by another thread at that moment would stay locked in the child.
    const pid_t first = start_appender(path, 'A', count);
    const pid_t second = start_appender(path, 'B', count);
    // The third writer lives in this process, so appends are tried between threads as well as
    // between processes.
    std::thread here([&path] { append_records(path, 'C', count); });
    here.join();
    int status = 0;
    waitpid(first, &status, 0);
    // Zero means a normal exit with code 0; a child ended by a signal gives another value.
    EXPECT_EQ(status, 0);
    waitpid(second, &status, 0);
    EXPECT_EQ(status, 0);

    const std::string text = read_all(path);
    // This must hold before the header is cut off below, as substr throws when the text is shorter
    // than the header.
    ASSERT_EQ(text.compare(0, header.size(), header), 0) << "the header comes first";
    const std::vector<std::string> lines = lines_of(text.substr(header.size()));
    ASSERT_EQ(lines.size(), size_t(3 * count));
    // The whole line has to match, so two records run together fail just as a shortened one does.
    const std::regex row("([ABC]);([0-9]+);(x*);end");
    std::map<char, int> last;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(lines[i], parts, row)) << "line " << i + 2 << " is torn";
        const char writer = parts[1].str()[0];
        const int n = std::stoi(parts[2].str());
        EXPECT_EQ(parts[3].length(), (n * 37) % 683) << "line " << i + 2;
        // A writer not seen yet stands at 0, so its first record must be 1. Any record lost,
        // doubled or out of order breaks the chain.
        EXPECT_EQ(n, last[writer] + 1) << "each writer's records stay in its order";
        last[writer] = n;
    }
    EXPECT_EQ(last['A'], count);
    EXPECT_EQ(last['B'], count);
    EXPECT_EQ(last['C'], count);
}

TEST_F(data_files_test, HeaderOnlyInAnEmptyFileAndRecordsInTheirOrder) {
    const std::string path = (folder / "f.csv").string();
    std::string failure;
    ASSERT_EQ(platform_append_to_file(path, "H\r\n", {"1\r\n", "2\r\n"}, failure),
              platform_append_status::written)
        << failure;
    ASSERT_EQ(platform_append_to_file(path, "H\r\n", {"3\r\n"}, failure),
              platform_append_status::written)
        << failure;
    // No header and no records is a valid request that reports success and adds nothing.
    ASSERT_EQ(platform_append_to_file(path, "", {}, failure), platform_append_status::written)
        << failure;
    EXPECT_EQ(read_all(path), "H\r\n1\r\n2\r\n3\r\n");
}

// A file that begins with another header (or with a part of ours) is left as it is.
TEST_F(data_files_test, AFileOfOtherColumnsIsNeverAppendedTo) {
    const std::string path = (folder / "f.csv").string();
    // The second shares its first letter with our header and then differs; the third is our header
    // cut before its CR LF, and it is not completed either.
    for (const std::string& other :
         {std::string("A;B\r\n1;2\r\n"), std::string("H;X\r\n"), std::string("H")}) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the append looks at it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << other;
        std::string failure;
        EXPECT_EQ(platform_append_to_file(path, "H\r\n", {"3\r\n"}, failure),
                  platform_append_status::other_header)
            << other;
        EXPECT_EQ(read_all(path), other);
    }
}

TEST_F(data_files_test, ALineLeftUnfinishedStaysAloneOnItsLine) {
    const std::string path = (folder / "f.csv").string();
    std::ofstream(path, std::ios::binary) << "H\r\nA;1;unfinish";
    std::string failure;
    // The append closes the broken line with CR LF before its own record, so the fragment cannot
    // merge with it.
    ASSERT_EQ(platform_append_to_file(path, "H\r\n", {"B;2;end\r\n"}, failure),
              platform_append_status::written)
        << failure;
    EXPECT_EQ(read_all(path), "H\r\nA;1;unfinish\r\nB;2;end\r\n");
}

TEST_F(data_files_test, AWriterKilledWhileAppendingLeavesWholeRecordsForTheNext) {
    const std::string path = (folder / "f.csv").string();
    // The count is far above what is expected in 300 ms, so that the kill comes while the child is
    // still appending.
    const pid_t child = start_appender(path, 'A', 1000000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child, SIGKILL);
    int status = 0;
    // The child must be gone before the next append, or its records could still follow B's.
    waitpid(child, &status, 0);
    std::string failure;
    // The next writer must succeed whatever the dead one was doing when it was stopped.
    ASSERT_EQ(platform_append_to_file(path, header, {record_of('B', 1)}, failure),
              platform_append_status::written)
        << failure;

    const std::string text = read_all(path);
    ASSERT_EQ(text.compare(0, header.size(), header), 0);
    const std::vector<std::string> lines = lines_of(text.substr(header.size()));
    ASSERT_GE(lines.size(), 2u);
    // lines_of drops the CR LF, so it is put back for the comparison.
    EXPECT_EQ(lines.back() + "\r\n", record_of('B', 1));
    // Every record of the killed writer is whole, except at most one cut by the kill,
    // which then stands alone on its line.
    const std::regex row("A;([0-9]+);(x*);end");
    int torn = 0;
    // The last line is left out, being B's record, which this pattern would count as torn.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        std::smatch parts;
        // The number is converted only after the pattern has matched, since stoi throws on text
        // without digits.
        if (!std::regex_match(lines[i], parts, row) ||
            parts[2].length() != (std::stoi(parts[1].str()) * 37) % 683)
            ++torn;
    }
    EXPECT_LE(torn, 1);
}

TEST_F(data_files_test, AppendToAFolderThatIsMissingFailsWithItsReason) {
    std::string failure;
    // The append makes no folder: the caller has to see to that first.
    EXPECT_EQ(
        platform_append_to_file((folder / "none" / "f.csv").string(), "H\r\n", {"1\r\n"}, failure),
        platform_append_status::failed);
    EXPECT_FALSE(failure.empty());
}

TEST_F(data_files_test, NewFileIsWrittenWholeAndNeverReplacesOne) {
    const std::string path = (folder / "page.png").string();
    // The two differ in both length and byte value, so even a partial overwrite would show.
    const std::vector<uint8_t> first(100000, 7), second(10, 9);
    std::string failure;
    ASSERT_EQ(platform_write_file(path, first, failure), platform_write_status::written) << failure;
    EXPECT_EQ(platform_write_file(path, second, failure), platform_write_status::name_taken);
    const std::string text = read_all(path);
    EXPECT_EQ(std::vector<uint8_t>(text.begin(), text.end()), first);
    // Nothing else is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    // A folder that is missing is reported as failed, distinct from a name already in use.
    EXPECT_EQ(platform_write_file((folder / "none" / "p.png").string(), first, failure),
              platform_write_status::failed);
    EXPECT_FALSE(failure.empty());
}

TEST_F(data_files_test, OfWritersRacingForOneNameExactlyOneGetsIt) {
    const std::string path = (folder / "page.png").string();
    constexpr int writers = 8;
    // Starting from failed, a result that is never set counts neither as written nor as taken.
    // Each thread sets only its own element, so no lock is needed.
    std::vector<platform_write_status> results(writers, platform_write_status::failed);
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i)
        threads.emplace_back([&, i] {
            std::string failure;
            // Each writer fills its data with its own index, which lets the check below see bytes
            // of two writers mixed in one file.
            results[size_t(i)] =
                platform_write_file(path, std::vector<uint8_t>(50000, uint8_t(i)), failure);
        });
    for (std::thread& thread : threads)
        thread.join();
    int written = 0, taken = 0;
    for (platform_write_status status : results) {
        written += status == platform_write_status::written;
        taken += status == platform_write_status::name_taken;
    }
    EXPECT_EQ(written, 1);
    // One written and seven taken make up all eight, so no writer failed for another reason.
    EXPECT_EQ(taken, writers - 1);
    const std::string text = read_all(path);
    // The size is settled first because the next check reads text[0].
    ASSERT_EQ(text.size(), 50000u);
    EXPECT_EQ(text.find_first_not_of(text[0]), std::string::npos) << "one writer's bytes only";
    // A single entry means the seven losers left no partial or temporary files behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

} // namespace
