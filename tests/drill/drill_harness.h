#include "platform/headless/headless.h"
// Runs the drill's program body on its own thread over the headless runtime, feeds it
// keys through the real key handlers, and reads its screen back as text.
#pragma once

#include "platform/platform.h"

#include <functional>
#include <string>
#include <vector>

// Starts the program body from its first statement on a fresh screen.
void start_drill();
// Stops the body (it parks, as it does when the process stops) and waits for it.
void stop_drill();
// Types the characters one by one (press and release), waiting after each until the
// body has taken it and the screen has settled.
void type_keys(const std::string& keys);
// Types the characters without waiting between them (15 at a time, the key buffer's
// room), then waits for the body to take them all and the screen to settle.
void type_ahead(const std::string& keys);
// Presses and releases F1 (or another key without a character).
void press_special(platform_key key);
// Runs `task` on the program thread between two of the body's statements (through a key
// trap the harness keeps on F10), while the body waits for a key; returns once it has run
// and the screen has settled. The task may read and change drill_state.
void run_on_program_thread(const std::function<void()>& task);
// Makes the reading on the screen ask for the measurement mm.hundredths (as if drawn so),
// with the setting back at its whole millimetres; the next key redraws it.
void set_measurement(int mm, int hundredths);
// Waits until the key buffer is empty and the page has stopped changing.
void settle();
// The text rows of the write page (row 1 first), read with the 8x8 glyphs.
std::vector<std::string> screen_rows();
// One row, from 1.
std::string screen_row(int row);
// The text rows of the printer page (8x16 cells), empty when there is none yet.
std::vector<std::string> printer_rows();
// Plays the current reading to its end: set right (to the measurement) or wrong (one
// hundredth below the whole millimetres), confirm, and leave the verdict with `next_key`.
void play_reading(bool right, char next_key = 'x');
// From the title screen: name, confirmation and ten readings chosen.
void start_exercise_of_ten(const std::string& name = "tester");
