// The drill's own command-line options: the help level (--aiuto, MICROMETRO_AIUTO) and the
// exercise (--compito, MICROMETRO_COMPITO). Their defaults are the drill as it always was.
#pragma once

#include "runtime/process/command_line.h"

#include <span>

enum class help_level { none, explanations, guided };
enum class exercise_kind { setting, reading, mixed };

// The options' table, which the runtime parses and --help lists.
std::span<const command_option> drill_command_options();

// The levels chosen at start-up (their defaults when nothing valid was given).
help_level chosen_help_level();
exercise_kind chosen_exercise_kind();

// The words of the records and the printed report: NESSUNO, SPIEGAZIONI, GUIDATO;
// IMPOSTARE, LEGGERE, MISTO.
const char* help_level_word(help_level level);
const char* exercise_kind_word(exercise_kind kind);
