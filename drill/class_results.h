// The class results file, risultati.csv in the data folder: one row per reading of every
// finished exercise, appended when the statistics page appears, so that nothing is lost
// when nobody prints. Made to open as a table in spreadsheets set up for Italian: UTF-8
// with a byte-order mark, ';' between fields, decimal comma, a header row in Italian.
// A file of an earlier version (other columns) is never appended to: the rows then go to
// risultati_2.csv (see append_data_records).
// Also here: the print jobs named after the student.
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* RESULTS_FILE_NAME = "risultati.csv";

struct results_row {
    std::string date; // 2026-12-15
    std::string time; // 10:32:05
    std::string name; // UTF-8, as typed
    int32_t exercise = 0;
    int32_t readings = 0;
    int32_t reading = 0;
    int32_t target_hundredths = 0;
    int32_t setting_hundredths = 0;
    bool right = false;
    std::string help = "NESSUNO";   // the help level: NESSUNO, SPIEGAZIONI, GUIDATO
    std::string error;              // empty when right, else e.g. "MEZZO MM+CENTESIMI"
    std::string task = "IMPOSTARE"; // IMPOSTARE or LEGGERE; for LEGGERE the setting column
                                    // holds the value the student typed
};

// The byte-order mark and the header row, for a new file.
std::string results_header();
// One row, ending in CR LF.
std::string results_row_text(const results_row& row);
// A text field: in double quotes (inner quotes doubled) when it holds ';', '"', CR or LF
// or begins or ends with a blank; a text that a spreadsheet would take for a formula
// (beginning with '=', '+', '-', '@', TAB or CR) gets a single quote in front, inside the
// quotes, and stays text.
std::string results_text_field(const std::string& text);
// Hundredths of a millimetre with a decimal comma: 1230 -> "12,30".
std::string results_hundredths(int32_t hundredths);

// The drill's side (program thread, plain calls beside the statements):
// a new exercise starts; a verdict was given on the reading just confirmed;
void start_played_readings();
void note_played_reading(bool right);
// the statistics page appears: the exercise's rows go to the file;
void record_exercise_results();
// the report is printed: its pages carry "Micrometro - NAME" and are kept under the name.
void name_print_jobs();
