// The micrometer drill: the program body and its routines.
#pragma once

[[noreturn]] void run_drill();
// Everything before the first title screen: key trap, display configuration, digit images
// and the ruled band.
void drill_startup();
void capture_digit_images();
void build_ruled_band();
void draw_micrometer();
void title_screen();
void enter_student_name();
void choose_reading_count();
void run_readings();
// The reading screen redrawn from the current setting, as after every setting key.
void draw_reading_screen();
void show_statistics();
void print_report();
void confirm_exit();
