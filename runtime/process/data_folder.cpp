#include "runtime/process/data_folder.h"

#include "platform/platform.h"
#include "runtime/core/latin1_text.h"
#include "runtime/process/launch_record.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

// The data folder's record: the folder chosen, whether its failure was said, and the data
// thread's queue. Lives for the whole process (held, never destroyed): the data thread may
// still wait on it as the process ends.
struct data_folder_record {
    std::mutex lock;
    std::condition_variable changed;
    bool chosen = false; // a folder (maybe none) was chosen: failures are said
    std::string folder;
    bool failure_said = false;
    std::deque<std::function<void()>> jobs;
    int working = 0; // jobs taken and not finished
    bool thread_started = false;
    std::map<std::string, std::vector<std::string>> held; // by file name
};
data_folder_record& data_writes = *new data_folder_record;

namespace {

namespace fs = std::filesystem;

// Records held after a failed append, per file; beyond this many the oldest are dropped.
constexpr size_t MOST_HELD_RECORDS = 5000;
// Names tried for a new file before giving up: stem, stem-2 ... stem-999.
constexpr int MOST_NAME_TRIES = 999;
// The box that says so; the reason follows the first text.
constexpr const char* FAILURE_BOX_TEXT = "I risultati e le pagine stampate non vengono salvati: ";
constexpr const char* FAILURE_BOX_HINT =
    "L'esercitazione continua. Un'altra cartella si sceglie con --data-dir CARTELLA o con "
    "MICROMETRO_DATA_DIR.";

fs::path utf8_path(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string path_utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The folder as chosen, and whether failures are to be said (data thread).
bool chosen_folder(std::string& folder) {
    data_folder_record& r = data_writes;
    std::lock_guard<std::mutex> guard(r.lock);
    folder = r.folder;
    return r.chosen;
}

// Why nothing is kept, in English for standard error and in Italian for the teacher.
struct failure_text {
    std::string english;
    std::string italian;
};

// A program started from the desktop menu has no standard error anyone reads: the failure
// is also shown in the runtime's own box, on a thread of its own, so that neither the
// drill nor the data thread (nor the end of the program) waits for someone to answer it.
void show_failure_box(const std::string& italian) {
    const std::string text =
        utf8_to_latin1(std::string(FAILURE_BOX_TEXT) + italian + ".\n" + FAILURE_BOX_HINT);
    try {
        std::thread([text] {
            platform_message_box("Alert", text.c_str(), platform_message_box_buttons::ok);
        }).detach();
    } catch (const std::system_error&) {
        // No thread for the box: standard error has said it.
    }
}

void say_failure_once(const failure_text& text) {
    data_folder_record& r = data_writes;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (!r.chosen || r.failure_said) return;
        r.failure_said = true;
    }
    std::fprintf(stderr, "micrometro: results and printed pages are not kept: %s\n",
                 text.english.c_str());
    std::fflush(stderr);
    show_failure_box(text.italian);
}

// Makes `subfolder` of the data folder (the folder itself for an empty one); its path in
// `path`. False, the failure said, when it cannot be made.
bool make_folder(const std::string& subfolder, fs::path& path) {
    std::string folder;
    if (!chosen_folder(folder)) return false;
    if (folder.empty()) {
        say_failure_once({"no documents folder (--data-dir DIR chooses a folder)",
                          "non c'\xC3\xA8 una cartella dei documenti"});
        return false;
    }
    path = utf8_path(folder);
    if (!subfolder.empty()) path /= utf8_path(subfolder);
    std::string failure;
    if (!platform_make_folder(path_utf8(path), failure)) {
        say_failure_once(
            {"cannot make " + path_utf8(path) + ": " + failure,
             "non si pu\xC3\xB2 creare la cartella " + path_utf8(path) + " (" + failure + ")"});
        return false;
    }
    return true;
}

void data_thread() {
    data_folder_record& r = data_writes;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> guard(r.lock);
            r.changed.wait(guard, [&r] { return !r.jobs.empty(); });
            job = std::move(r.jobs.front());
            r.jobs.pop_front();
            ++r.working;
        }
        // A name the system's path conversions refuse must not end the program.
        try {
            job();
        } catch (const std::exception& failure) {
            std::string folder;
            chosen_folder(folder);
            say_failure_once(
                {failure.what(),
                 "la cartella " + folder + " non si pu\xC3\xB2 usare (" + failure.what() + ")"});
        }
        {
            std::lock_guard<std::mutex> guard(r.lock);
            --r.working;
        }
        r.changed.notify_all();
    }
}

// Queues a job unless no folder was chosen at all.
void queue_job(std::function<void()> job) {
    data_folder_record& r = data_writes;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (!r.chosen) return;
        r.jobs.push_back(std::move(job));
        if (!r.thread_started) {
            r.thread_started = true;
            std::thread(data_thread).detach();
        }
    }
    r.changed.notify_all();
}

void append_now(const std::string& file_name, const std::string& header,
                std::vector<std::string> records) {
    data_folder_record& r = data_writes;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto held = r.held.find(file_name);
        if (held != r.held.end()) {
            records.insert(records.begin(), held->second.begin(), held->second.end());
            r.held.erase(held);
        }
    }
    fs::path folder;
    std::string failure;
    if (make_folder("", folder)) {
        // A file of other columns (an earlier version's) is never appended to: the rows go
        // to the first of name_2, name_3 ... that is new or has this header.
        const fs::path name = utf8_path(file_name);
        for (int n = 1; n <= MOST_NAME_TRIES; ++n) {
            fs::path numbered = name;
            if (n > 1)
                numbered = utf8_path(path_utf8(name.stem()) + "_" + std::to_string(n) +
                                     path_utf8(name.extension()));
            const std::string path = path_utf8(folder / numbered);
            const platform_append_status status =
                platform_append_to_file(path, header, records, failure);
            if (status == platform_append_status::written) return;
            if (status == platform_append_status::other_header) {
                failure = "every name is taken by a file of other columns";
                continue;
            }
            say_failure_once({"cannot write " + path + ": " + failure,
                              "non si pu\xC3\xB2 scrivere il file " + path + " (" + failure + ")"});
            break;
        }
        if (failure == "every name is taken by a file of other columns")
            say_failure_once(
                {"cannot write " + file_name + " in " + path_utf8(folder) + ": " + failure,
                 "non si pu\xC3\xB2 scrivere " + file_name + " nella cartella " +
                     path_utf8(folder) + " (" + failure + ")"});
    }
    if (records.size() > MOST_HELD_RECORDS)
        records.erase(records.begin(), records.end() - MOST_HELD_RECORDS);
    std::lock_guard<std::mutex> guard(r.lock);
    r.held[file_name] = std::move(records);
}

void write_new_now(const std::string& subfolder, const std::string& stem,
                   const std::string& extension,
                   const std::function<std::vector<uint8_t>()>& make_bytes) {
    fs::path folder;
    if (!make_folder(subfolder, folder)) return;
    const std::vector<uint8_t> bytes = make_bytes();
    std::string failure = "nothing to write";
    for (int n = 1; n <= MOST_NAME_TRIES && !bytes.empty(); ++n) {
        std::string name = stem;
        if (n > 1) name += '-' + std::to_string(n);
        name += extension;
        const std::string path = path_utf8(folder / utf8_path(name));
        switch (platform_write_file(path, bytes, failure)) {
        case platform_write_status::written:
            return;
        case platform_write_status::name_taken:
            failure = "every name is taken";
            continue;
        case platform_write_status::failed:
            say_failure_once({"cannot write " + path + ": " + failure,
                              "non si pu\xC3\xB2 scrivere il file " + path + " (" + failure + ")"});
            return;
        }
    }
    say_failure_once(
        {"cannot write " + stem + extension + " in " + path_utf8(folder) + ": " + failure,
         "non si pu\xC3\xB2 scrivere " + stem + extension + " nella cartella " + path_utf8(folder) +
             " (" + failure + ")"});
}

} // namespace

std::string choose_data_folder(const data_folder_inputs& inputs) {
    const std::string option = "--data-dir";
    std::string chosen;
    bool on_command_line = false;
    for (size_t i = 0; i < inputs.arguments.size(); ++i) {
        const std::string& argument = inputs.arguments[i];
        // A value beginning with "--" is the next option: the folder is missing.
        if (argument == option && i + 1 < inputs.arguments.size() &&
            inputs.arguments[i + 1].rfind("--", 0) != 0) {
            chosen = inputs.arguments[++i];
            on_command_line = !chosen.empty();
        } else if (argument.rfind(option + "=", 0) == 0 && argument.size() > option.size() + 1) {
            chosen = argument.substr(option.size() + 1);
            on_command_line = true;
        }
    }
    if (!on_command_line) chosen = inputs.environment;
    if (chosen.empty() && inputs.documents.empty()) return std::string();
    // The program works in its own directory: a folder given relative to where it was
    // started is taken from there. A name the path conversions refuse stays as given (and
    // fails where it is used).
    try {
        if (chosen.empty()) return path_utf8(utf8_path(inputs.documents) / "Micrometro");
        const fs::path path = utf8_path(chosen);
        if (path.is_absolute() || inputs.launch_directory.empty()) return chosen;
        return path_utf8(utf8_path(inputs.launch_directory) / path);
    } catch (const std::exception&) {
        return chosen.empty() ? inputs.documents + "/Micrometro" : chosen;
    }
}

void init_data_folder() {
    data_folder_inputs inputs;
    inputs.arguments = platform_arguments(launch.program_argc, launch.program_argv);
    inputs.environment = platform_environment_variable("MICROMETRO_DATA_DIR");
    inputs.documents = platform_documents_folder();
    inputs.launch_directory = launch.launch_directory;
    set_data_folder(choose_data_folder(inputs));
}

void set_data_folder(const std::string& folder) {
    data_folder_record& r = data_writes;
    std::lock_guard<std::mutex> guard(r.lock);
    r.chosen = true;
    r.folder = folder;
}

std::string data_folder() {
    data_folder_record& r = data_writes;
    std::lock_guard<std::mutex> guard(r.lock);
    return r.folder;
}

void reset_data_folder() {
    data_folder_record& r = data_writes;
    std::lock_guard<std::mutex> guard(r.lock);
    r.chosen = false;
    r.folder.clear();
    r.failure_said = false;
    r.held.clear();
}

void append_data_records(const std::string& file_name, const std::string& header,
                         std::vector<std::string> records) {
    queue_job([file_name, header, records = std::move(records)]() mutable {
        append_now(file_name, header, std::move(records));
    });
}

void write_new_data_file(const std::string& subfolder, const std::string& stem,
                         const std::string& extension,
                         std::function<std::vector<uint8_t>()> make_bytes) {
    queue_job([subfolder, stem, extension, make_bytes = std::move(make_bytes)] {
        write_new_now(subfolder, stem, extension, make_bytes);
    });
}

bool wait_for_data_writes(int limit_ms) {
    data_folder_record& r = data_writes;
    std::unique_lock<std::mutex> guard(r.lock);
    return r.changed.wait_for(guard, std::chrono::milliseconds(limit_ms),
                              [&r] { return r.jobs.empty() && r.working == 0; });
}
