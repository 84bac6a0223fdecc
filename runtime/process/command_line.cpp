/*
 * Turns the program's arguments and environment variables into option values keyed by name, and
 * builds the help text from the same option tables. At start-up apply_command_line has
 * read_command_line check the input, stores the values in launch.option_values, prints the
 * warnings and may end the process; command_option_value later reads that map and falls back on an
 * option's first listed value. Only values that differ from "nothing chosen" are stored, so a
 * missing entry means the default. The parser prints nothing itself and gets its environment
 * lookup as a parameter, so it can run on made-up input.
 */
#include "runtime/process/command_line.h"

#include "platform/platform.h"
#include "runtime/process/data_folder.h"
#include "runtime/process/launch_record.h"

#include <cstdio>

#ifndef MICROMETRO_VERSION
// Stands in when the build defines no version, so that the version text can still be formed.
#define MICROMETRO_VERSION "0"
#endif

namespace {

// Made anew for each call (at start-up and for the help): a table kept for the whole
// process would be runtime state outside the named records.
std::vector<command_option> runtime_options() {
    // An empty second string marks an option that takes no value, and an empty third one keeps it
    // out of the environment pass. --data-dir names a value but lists none, so its text is taken
    // as typed.
    return {
        {"--data-dir",
         "CARTELLA",
         "MICROMETRO_DATA_DIR",
         {},
         "cartella dei risultati (risultati.csv) e delle pagine stampate (stampe/)",
         "folder of the results (risultati.csv) and of the printed pages (stampe/)"},
        {"--help", "", "", {}, "mostra questo aiuto ed esce", "shows this help and ends"},
        {"--version", "", "", {}, "mostra la versione ed esce", "shows the version and ends"},
    };
}

// Changes only A to Z; accented letters and other bytes outside that range pass through, whatever
// the locale.
std::string lower_case(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

std::string joined_values(const command_option& option, const char* separator) {
    std::string list;
    for (const char* value : option.values) {
        if (!list.empty()) list += separator;
        list += value;
    }
    return list;
}

std::string accepted_values(const command_option& option) {
    return joined_values(option, ", ");
}

std::string option_names(std::span<const command_option> runtime,
                         std::span<const command_option> program) {
    std::string list;
    for (auto table : {program, runtime})
        for (const command_option& option : table) {
            if (!list.empty()) list += ", ";
            list += option.name;
        }
    return list;
}

// Names must match exactly, so --Help is unknown. The program's table is searched first and would
// win over a runtime option of the same name. The pointer refers into the caller's tables and
// lasts only as long as they do.
const command_option* find_option(std::span<const command_option> runtime,
                                  std::span<const command_option> program,
                                  const std::string& name) {
    for (auto table : {program, runtime})
        for (const command_option& option : table)
            if (name == option.name) return &option;
    return nullptr;
}

// The value as accepted (lower case for a list of values), or empty with a warning.
std::string checked_value(const command_option& option, const std::string& value,
                          const std::string& where, std::vector<std::string>& warnings) {
    // Free text such as a folder keeps its case, since lowering it could name another folder.
    if (option.values.empty()) return value;
    // Only the typed value is lowered, so the values in a table must themselves be in lower case
    // or they can never match.
    const std::string wanted = lower_case(value);
    for (const char* accepted : option.values)
        if (wanted == accepted) return wanted;
    warnings.push_back("micrometro: unknown value \"" + value + "\" for " + where + " (accepted: " +
                       accepted_values(option) + "); using " + option.values.front());
    return std::string();
}

} // namespace

std::vector<command_option> runtime_command_options() {
    return runtime_options();
}

command_line_choice read_command_line(std::span<const command_option> program_options,
                                      const std::vector<std::string>& arguments,
                                      const std::function<std::string(const char*)>& environment) {
    const std::vector<command_option> runtime_table = runtime_command_options();
    const std::span<const command_option> runtime = runtime_table;
    command_line_choice choice;
    // Options given a non-empty value, even one that was then refused: the environment must not
    // step in for those.
    std::map<std::string, bool> on_command_line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The first equals sign splits, so --data-dir=a=b gives the name --data-dir and the value
        // a=b.
        const size_t equals = argument.find('=');
        const bool joined = argument.rfind("--", 0) == 0 && equals != std::string::npos;
        const std::string name = joined ? argument.substr(0, equals) : argument;
        const command_option* option = find_option(runtime, program_options, name);
        if (option == nullptr) {
            // A word after an unknown option is taken for its value: one mistake, one line.
            std::string mistake = argument;
            if (argument.rfind("--", 0) == 0 && !joined && i + 1 < arguments.size() &&
                arguments[i + 1].rfind("-", 0) != 0)
                mistake += " " + arguments[++i];
            choice.warnings.push_back(
                "micrometro: unknown option " + mistake +
                " ignored (options: " + option_names(runtime, program_options) + ")");
            continue;
        }
        // The value's name decides this, not the list of values, which is also empty for an option
        // that takes free text.
        const bool takes_value = option->value_name[0] != '\0';
        if (!takes_value) {
            // --help=yes is warned about and not obeyed.
            if (joined) {
                choice.warnings.push_back("micrometro: " + name + " takes no value; " + argument +
                                          " ignored");
                continue;
            }
            // The first of --help and --version wins, because the action is then no longer run.
            // Reading goes on, so later mistakes are still reported.
            if (name == "--help" && choice.action == command_line_action::run)
                choice.action = command_line_action::help;
            if (name == "--version" && choice.action == command_line_action::run)
                choice.action = command_line_action::version;
            continue;
        }
        std::string value;
        if (joined) {
            // The joined form takes whatever follows, even text beginning with "--"; the separate
            // form leaves such a word to be read as the next option, but accepts one with a single
            // dash, such as -5.
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) {
            value = arguments[++i];
        }
        // Also reached by --data-dir= and by an empty next argument. The option is not marked as
        // given, so its environment variable may still supply a value.
        if (value.empty()) {
            const std::string accepted =
                option->values.empty() ? std::string(option->value_name) : accepted_values(*option);
            choice.warnings.push_back("micrometro: " + name + " without a value (" + accepted +
                                      ") ignored");
            continue;
        }
        on_command_line[name] = true;
        // The last use counts: a good value followed by a refused one is erased, which leaves the
        // default named in the warning.
        const std::string accepted = checked_value(*option, value, name, choice.warnings);
        if (accepted.empty())
            choice.values.erase(name);
        else
            choice.values[name] = accepted;
    }
    // The environment counts only for options the command line left alone.
    for (auto table : {program_options, runtime})
        for (const command_option& option : table) {
            if (option.environment[0] == '\0' || on_command_line.count(option.name)) continue;
            const std::string value = environment(option.environment);
            if (value.empty()) continue;
            // The variable's name is passed in place of the option's, so the warning points to
            // where the bad value was set.
            const std::string accepted =
                checked_value(option, value, option.environment, choice.warnings);
            if (!accepted.empty()) choice.values[option.name] = accepted;
        }
    return choice;
}

std::string command_line_help(std::span<const command_option> program_options,
                              const std::string& default_data_folder) {
    const std::vector<command_option> runtime_table = runtime_command_options();
    const std::span<const command_option> runtime = runtime_table;
    auto listing = [&](bool italian) {
        std::string text;
        for (auto table : {program_options, runtime})
            for (const command_option& option : table) {
                // A listed option shows its choices in place of the value's name, as in "--name
                // a|b"; a free one shows the name, as in "--data-dir CARTELLA".
                std::string usage = std::string("  ") + option.name;
                if (option.value_name[0] != '\0') {
                    usage += ' ';
                    usage += option.values.empty() ? std::string(option.value_name)
                                                   : joined_values(option, "|");
                }
                text += usage + "\n      " + (italian ? option.help_it : option.help_en);
                if (!option.values.empty())
                    text += std::string(italian ? " (predefinito: " : " (default: ") +
                            option.values.front() + ")";
                text += "\n";
                if (option.environment[0] != '\0')
                    text += std::string(italian ? "      variabile d'ambiente: "
                                                : "      environment variable: ") +
                            option.environment + "\n";
            }
        return text;
    };
    const std::string folder = default_data_folder.empty() ? std::string("-") : default_data_folder;
    return "Uso: micrometro [OPZIONI]\n"
           "Esercitazioni di lettura del micrometro per esterni.\n\n" +
           listing(true) +
           "La riga di comando vale più della variabile d'ambiente. Un'opzione o un valore\n"
           "sconosciuto è segnalato in una riga e il programma parte comunque.\n"
           "Cartella dei dati predefinita: " +
           folder +
           "\n\n"
           "Usage: micrometro [OPTIONS]\n"
           "Drill for reading the outside micrometer (texts in Italian).\n\n" +
           listing(false) +
           "The command line wins over the environment variable. An unknown option or value\n"
           "is said in one line and the program starts all the same.\n"
           "Default data folder: " +
           folder + "\n";
}

std::string command_line_version() {
    return std::string("micrometro ") + MICROMETRO_VERSION + "\n";
}

void apply_command_line() {
    const command_line_choice choice = read_command_line(
        launch.program_options, platform_arguments(launch.program_argc, launch.program_argv),
        [](const char* name) { return platform_environment_variable(name); });
    launch.option_values = choice.values;
    for (const std::string& warning : choice.warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
    // Warnings go out before any help or version text, and before the process can end.
    std::fflush(stderr);
    if (choice.action != command_line_action::run) {
        std::string text;
        if (choice.action == command_line_action::version) {
            text = command_line_version();
        } else {
            data_folder_inputs inputs;
            // Only the documents folder is filled in, so the help shows the default location even
            // when --data-dir or the environment variable chose another.
            inputs.documents = platform_documents_folder();
            text = command_line_help(launch.program_options, choose_data_folder(inputs));
        }
        std::fwrite(text.data(), 1, text.size(), stdout);
        // Flushed here so that the text does not depend on what ending the process does with
        // buffered output.
        std::fflush(stdout);
        platform_exit_process(0);
    }
}

std::string command_option_value(const command_option& option) {
    // Without a stored choice, an option that lists no values gives an empty string, which callers
    // must read as nothing chosen.
    const auto chosen = launch.option_values.find(option.name);
    if (chosen != launch.option_values.end()) return chosen->second;
    return option.values.empty() ? std::string() : std::string(option.values.front());
}
