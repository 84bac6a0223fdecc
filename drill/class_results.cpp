/*
 * Keeps the readings of the current exercise in drill.played and, when the exercise ends, appends
 * them to the results file as semicolon-separated rows, one per reading. start_played_readings
 * must run before an exercise's first reading, note_played_reading once per answer, and
 * record_exercise_results at the end; the last does not empty the list, so calling it twice writes
 * the same readings again. The student's name also labels the print jobs.
 */
#include "drill/class_results.h"

#include "drill/drill_state.h"
#include "drill/reading_parts.h"
#include "runtime/core/code_page_437.h"
#include "runtime/printer/printer.h"
#include "runtime/process/data_folder.h"
#include "runtime/process/local_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The length comes from the string record, not from a terminator; a name that was never set gives
// an empty string.
std::string student_name_utf8() {
    const rt_string* name = drill.student_name;
    if (name == nullptr || name->data == nullptr) return std::string();
    return cp437_to_utf8(name->data, size_t(name->length));
}

// Rounds rather than truncates: 0.29f is stored slightly below 0.29, so times 100 it is 28.999999,
// which a plain cast would turn into 28.
int32_t hundredths_of(float millimetres) {
    return int32_t(std::lround(double(millimetres) * 100));
}

// The part names cover the drawn scale; a setting outside it (never confirmed today) is
// only called wrong as a whole.
std::string error_text(const played_reading& reading) {
    if (reading.right) return std::string();
    const bool on_scale =
        reading.target_hundredths >= 0 && reading.target_hundredths <= HIGHEST_READING &&
        reading.setting_hundredths >= 0 && reading.setting_hundredths <= HIGHEST_READING;
    return on_scale ? error_parts_text(reading.target_hundredths, reading.setting_hundredths)
                    : std::string("MM");
}

} // namespace

// The first three bytes are the UTF-8 byte order mark, by which spreadsheets recognise the
// encoding. The twelve columns must stay in the order results_row_text writes them.
std::string results_header() {
    return "\xEF\xBB\xBF"
           "Data;Ora;Alunno;Esercizio;Letture;Lettura;Misura da impostare (mm);"
           "Impostazione (mm);Esito;Aiuto;Errore;Compito\r\n";
}

// A first character that a spreadsheet could take for a formula gets an apostrophe before it, and
// inner quotes are doubled: =A;"x" becomes "'=A;""x""".
std::string results_text_field(const std::string& text) {
    const bool formula = !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' ||
                                           text[0] == '@' || text[0] == '\t' || text[0] == '\r');
    const bool quoted = formula || text.find_first_of(";\"\r\n") != std::string::npos ||
                        (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quoted) return text;
    std::string field = formula ? "\"'" : "\"";
    for (char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    return field + '"';
}

// The sign is written separately because -5 / 100 is 0 and would lose it: -5 gives "-0,05", 1234
// gives "12,34".
std::string results_hundredths(int32_t hundredths) {
    const int32_t size = hundredths < 0 ? -hundredths : hundredths;
    char text[32];
    std::snprintf(text, sizeof text, "%s%d,%02d", hundredths < 0 ? "-" : "", int(size / 100),
                  int(size % 100));
    return text;
}

// Only the name is escaped; help, error and task go in as they are, so their words must hold no
// semicolon, quote or line break.
std::string results_row_text(const results_row& row) {
    return row.date + ";" + row.time + ";" + results_text_field(row.name) + ";" +
           std::to_string(row.exercise) + ";" + std::to_string(row.readings) + ";" +
           std::to_string(row.reading) + ";" + results_hundredths(row.target_hundredths) + ";" +
           results_hundredths(row.setting_hundredths) + ";" + (row.right ? "ESATTA" : "ERRATA") +
           ";" + row.help + ";" + row.error + ";" + row.task + "\r\n";
}

void start_played_readings() {
    drill.played_count = 0;
}

void note_played_reading(bool right) {
    // Readings past the array's capacity are dropped.
    if (drill.played_count >= MOST_READINGS) return;
    played_reading& reading = drill.played[size_t(drill.played_count++)];
    reading.target_hundredths = hundredths_of(drill.target_value);
    reading.setting_hundredths = hundredths_of(drill.answer_value);
    reading.right = right;
    reading.reading_item = drill.reading_item;
}

void record_exercise_results() {
    drill.exercises_finished += 1;
    const local_date_time now = local_date_time_of(std::chrono::system_clock::now());
    results_row row;
    row.date = date_text(now);
    row.time = time_text(now);
    row.name = student_name_utf8();
    row.exercise = drill.exercises_finished;
    row.readings = drill.reading_count;
    row.help = help_level_word(drill.help);
    std::vector<std::string> rows;
    // The fields set above are shared by every row; only the per-reading ones change here.
    for (int32_t i = 0; i < drill.played_count; ++i) {
        const played_reading& reading = drill.played[size_t(i)];
        row.reading = i + 1;
        row.target_hundredths = reading.target_hundredths;
        row.setting_hundredths = reading.setting_hundredths;
        row.right = reading.right;
        row.error = error_text(reading);
        row.task = reading.reading_item ? "LEGGERE" : "IMPOSTARE";
        rows.push_back(results_row_text(row));
    }
    append_data_records(RESULTS_FILE_NAME, results_header(), std::move(rows));
}

void name_print_jobs() {
    const std::string name = student_name_utf8();
    // A plain hyphen: print queues make file names and PDF titles of the job's title, and
    // some turn anything beyond ASCII into escapes or mojibake.
    set_printer_job_title("Micrometro - " + name);
    set_printer_job_owner(name);
}
