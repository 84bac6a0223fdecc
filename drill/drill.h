// The micrometer drill: the program body and its routines.
#pragma once

#include <cstdint>

[[noreturn]] void run_drill();
// Everything before the first title screen: key trap, display configuration, digit images
// and the ruled band.
void drill_startup();
void capture_digit_images();
void build_ruled_band();
void draw_micrometer();
// Tells the runtime where the micrometer just drawn has its thimble (with its ruled band
// and its far bevel's two-unit edge), so that a drag on it turns it as the setting keys
// do: only the setting's own screen calls it. Draws nothing; no statement of the program.
void name_thimble_for_turning();
void title_screen();
void enter_student_name();
void choose_reading_count();
void run_readings();
// The reading screen redrawn from the current setting, as after every setting key.
void draw_reading_screen();
// Row 1 of a reading: its number and the exercise's counts so far.
void print_reading_status();
void show_statistics();
void print_report();
void confirm_exit();

// ---- Teaching aids (help levels) ----
// The reading in hundredths as a sum of its three parts on one text row, the parts in
// their colours: label, then "12 mm + 0,50 mm + 0,34 mm = 12,84 mm".
void print_parts_sum(int32_t row, int32_t column, const char* label, int32_t hundredths);
// The three parts of the setting `hundredths` picked out on the micrometer drawn for it.
void pick_out_parts(int32_t hundredths);
// The micrometer drawn at `hundredths` (the setting fields are changed to it).
void draw_micrometer_at(int32_t hundredths);
// The explanation screen of a wrong answer, with the right measurement's picture or the
// student's (answer_shown).
void draw_explanation(int32_t target, int32_t answer, bool reading, bool answer_shown);
// After a wrong verdict: the explanation screen until a key other than T.
void show_explanation(int32_t target, int32_t answer, bool reading);
// A reading item: the micrometer at the measurement, the student types the value read;
// returns once it is confirmed, with entry and answer_value set.
void run_reading_item();
