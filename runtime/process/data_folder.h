// The data folder: where the program leaves what a teacher collects later (the class
// results file, a copy of every printed page). By default `Micrometro` in the user's
// documents folder; `--data-dir DIR` on the command line or MICROMETRO_DATA_DIR in the
// environment chooses another, the command line first. Nothing is made until something is
// written, and all writing happens on a data thread of its own, so that a slow or missing
// folder never holds the program. When the folder cannot be made or written, the program
// goes on exactly as before and says why once: a line on standard error and, for the
// teacher who started it from the menu, the runtime's "Alert" box in Italian ("I risultati
// e le pagine stampate non vengono salvati: " and the folder and the reason).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct data_folder_inputs {
    std::vector<std::string> arguments; // the command line after the program's name
    std::string environment;            // MICROMETRO_DATA_DIR; empty when not set
    std::string documents;              // the platform's documents folder
    std::string launch_directory;       // where a relative folder starts
};

// The folder these inputs choose (UTF-8); empty when there is none to choose.
std::string choose_data_folder(const data_folder_inputs& inputs);

// Start-up: the folder chosen from the launch record, the environment and the platform.
void init_data_folder();
// Chooses `folder` directly (tests); empty: nothing can be kept, which is said once when
// something is to be written.
void set_data_folder(const std::string& folder);
// The chosen folder; empty when there is none.
std::string data_folder();
// No folder chosen: nothing is kept and nothing is said (test programs that never choose
// one); a failure is said again after this. Only when nothing is queued.
void reset_data_folder();

// Queued for the data thread; returns at once. Appends `records` to `file_name` in the
// data folder, after `header` when the file is new (see platform_append_to_file). A file
// of that name whose header is another is left as it is: the records go to name_2.ext
// (then name_3.ext ...), the first that is new or has this header. Records that cannot be
// written are held and go first with the next append to the same file.
void append_data_records(const std::string& file_name, const std::string& header,
                         std::vector<std::string> records);

// Queued likewise: a new file in `subfolder` of the data folder, named `stem` plus
// `extension`, or stem-2, stem-3 ... when that name is taken; `make_bytes` makes its
// contents on the data thread.
void write_new_data_file(const std::string& subfolder, const std::string& stem,
                         const std::string& extension,
                         std::function<std::vector<uint8_t>()> make_bytes);

// Waits until everything queued has been written or given up, at most `limit_ms`; true
// when nothing is left.
bool wait_for_data_writes(int limit_ms);
