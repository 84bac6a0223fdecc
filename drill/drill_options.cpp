/*
 * Defines the two command-line options and turns the value given for each into an enum and then
 * into a record word. The values in the table stand in the order of the enumerators in the header,
 * so a position found there is cast straight to the enum.
 */
#include "drill/drill_options.h"

#include <string>
#include <vector>

namespace {

// The first value of each option is its default.
const std::vector<command_option>& options() {
    static const std::vector<command_option> table = {
        {"--aiuto",
         "LIVELLO",
         "MICROMETRO_AIUTO",
         {"nessuno", "spiegazioni", "guidato"},
         "aiuto: nessuno; spiegazioni dopo ogni lettura errata; guidato (anche le prime "
         "letture con le parti evidenziate)",
         "help: none; an explanation after every wrong reading; guided (the first readings "
         "also with their parts picked out)"},
        {"--compito",
         "ESERCIZIO",
         "MICROMETRO_COMPITO",
         {"impostare", "leggere", "misto"},
         "esercizio: impostare la misura; leggere la misura; misto (a caso)",
         "exercise: set the measurement; read it; mixed (at random)"},
    };
    return table;
}

// Returns the position of the option's value in its own list; a value not found gives 0, the
// default. For example "guidato" is at position 2, which chosen_help_level casts to
// help_level::guided.
int chosen_index(const command_option& option) {
    const std::string value = command_option_value(option);
    for (size_t i = 0; i < option.values.size(); ++i)
        if (value == option.values[i]) return int(i);
    return 0;
}

} // namespace

std::span<const command_option> drill_command_options() {
    return options();
}

help_level chosen_help_level() {
    // The subscript follows the row order of the table: row 0 is --aiuto and row 1 is --compito,
    // so moving rows means changing both callers.
    return help_level(chosen_index(options()[0]));
}

exercise_kind chosen_exercise_kind() {
    return exercise_kind(chosen_index(options()[1]));
}

const char* help_level_word(help_level level) {
    switch (level) {
    case help_level::explanations:
        return "SPIEGAZIONI";
    case help_level::guided:
        return "GUIDATO";
    case help_level::none:
        break;
    }
    return "NESSUNO";
}

const char* exercise_kind_word(exercise_kind kind) {
    switch (kind) {
    case exercise_kind::reading:
        return "LEGGERE";
    case exercise_kind::mixed:
        return "MISTO";
    case exercise_kind::setting:
        break;
    }
    return "IMPOSTARE";
}
