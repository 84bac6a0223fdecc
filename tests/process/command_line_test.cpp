// The command line: the one option table, the command line over the environment, and a
// program that starts whatever is typed.
#include "runtime/process/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The first value of each accepted list is its default: the warnings expected below end in "using
// nessuno" and "using impostare", and the help names the same words as predefined. Reordering a
// list therefore changes what the tests expect. The options --data-dir, --help and --version are
// not in this table, yet the cases use them, so the reader supplies them itself.
const std::vector<command_option> program_options = {
    {"--aiuto",
     "LIVELLO",
     "MICROMETRO_AIUTO",
     {"nessuno", "spiegazioni", "guidato"},
     "aiuto",
     "help"},
    {"--compito",
     "ESERCIZIO",
     "MICROMETRO_COMPITO",
     {"impostare", "leggere", "misto"},
     "esercizio",
     "exercise"},
};

// `values` lists just the options that were given an accepted value, so an option left at its
// default is absent from the map: the case "nothing" expects an empty map, not {"--aiuto",
// "nessuno"}.
struct line_case {
    const char* what;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    command_line_action action;
    std::map<std::string, std::string> values;
    std::vector<std::string> warnings; // each warning's beginning
};

TEST(command_line, TableOfCases) {
    // Two rules on taking the next word show in these cases. After the unknown --aiutto, the word
    // "spiegazioni" is dropped with it, so it brings no second warning. A word that is itself an
    // option is not swallowed: in "--compito --aiuto guidato" the first lacks a value and the
    // second still gets "guidato".
    const std::vector<line_case> cases = {
        {"nothing", {}, {}, command_line_action::run, {}, {}},
        {"both forms",
         {"--aiuto", "spiegazioni", "--compito=leggere"},
         {},
         command_line_action::run,
         {{"--aiuto", "spiegazioni"}, {"--compito", "leggere"}},
         {}},
        {"values without regard to case",
         {"--aiuto", "GUIDATO"},
         {},
         command_line_action::run,
         {{"--aiuto", "guidato"}},
         {}},
        {"environment",
         {},
         {{"MICROMETRO_AIUTO", "guidato"}, {"MICROMETRO_DATA_DIR", "/tmp/x"}},
         command_line_action::run,
         {{"--aiuto", "guidato"}, {"--data-dir", "/tmp/x"}},
         {}},
        {"the command line wins",
         {"--aiuto=nessuno"},
         {{"MICROMETRO_AIUTO", "guidato"}, {"MICROMETRO_COMPITO", "misto"}},
         command_line_action::run,
         {{"--aiuto", "nessuno"}, {"--compito", "misto"}},
         {}},
        {"unknown value on the command line: the default, not the environment",
         {"--aiuto", "tanto"},
         {{"MICROMETRO_AIUTO", "guidato"}},
         command_line_action::run,
         {},
         {"micrometro: unknown value \"tanto\" for --aiuto (accepted: nessuno, spiegazioni, "
          "guidato); using nessuno"}},
        {"unknown value in the environment",
         {},
         {{"MICROMETRO_COMPITO", "scrivere"}},
         command_line_action::run,
         {},
         {"micrometro: unknown value \"scrivere\" for MICROMETRO_COMPITO (accepted: impostare, "
          "leggere, misto); using impostare"}},
        {"unknown option, with the word after it",
         {"--aiutto", "spiegazioni", "--compito", "misto"},
         {},
         command_line_action::run,
         {{"--compito", "misto"}},
         {"micrometro: unknown option --aiutto spiegazioni ignored (options: --aiuto, --compito, "
          "--data-dir, --help, --version)"}},
        {"a word that is no option",
         {"spiegazioni"},
         {},
         command_line_action::run,
         {},
         {"micrometro: unknown option spiegazioni ignored"}},
        {"missing value at the end",
         {"--data-dir"},
         {},
         command_line_action::run,
         {},
         {"micrometro: --data-dir without a value (CARTELLA) ignored"}},
        {"missing value before the next option",
         {"--compito", "--aiuto", "guidato"},
         {},
         command_line_action::run,
         {{"--aiuto", "guidato"}},
         {"micrometro: --compito without a value (impostare, leggere, misto) ignored"}},
        {"empty joined value",
         {"--aiuto="},
         {},
         command_line_action::run,
         {},
         {"micrometro: --aiuto without a value"}},
        {"help",
         {"--aiuto", "guidato", "--help"},
         {},
         command_line_action::help,
         {{"--aiuto", "guidato"}},
         {}},
        {"version", {"--version", "--help"}, {}, command_line_action::version, {}, {}},
        {"flag with a value",
         {"--help=1"},
         {},
         command_line_action::run,
         {},
         {"micrometro: --help takes no value"}},
    };
    for (const line_case& c : cases) {
        // The environment comes in as a lookup function fed from the case's own map, so variables
        // set in the shell that runs the tests cannot change a result.
        const command_line_choice choice =
            read_command_line(program_options, c.arguments, [&c](const char* name) {
                // An unset variable is given as an empty string, so the reader cannot tell it from
                // one that is set but empty.
                const auto found = c.environment.find(name);
                return found == c.environment.end() ? std::string() : found->second;
            });
        EXPECT_EQ(choice.action, c.action) << c.what;
        EXPECT_EQ(choice.values, c.values) << c.what;
        // The counts must agree before the loop indexes both lists; a mismatch ends the whole
        // test, and the cases after it do not run.
        ASSERT_EQ(choice.warnings.size(), c.warnings.size()) << c.what;
        // rfind from position 0 can match only at the very start, so each expected text may stop
        // early: "micrometro: --help takes no value" accepts whatever follows it.
        for (size_t i = 0; i < c.warnings.size(); ++i)
            EXPECT_EQ(choice.warnings[i].rfind(c.warnings[i], 0), 0u)
                << c.what << ": " << choice.warnings[i];
    }
}

TEST(command_line, HelpListsEveryOptionInBothLanguages) {
    // The default data folder is handed in as text, so the expected path does not depend on the
    // account running the test.
    const std::string help = command_line_help(program_options, "/home/ada/Documenti/Micrometro");
    for (const char* expected :
         {"Uso: micrometro", "Usage: micrometro", "--aiuto nessuno|spiegazioni|guidato",
          "--compito impostare|leggere|misto", "--data-dir CARTELLA", "--help", "--version",
          "variabile d'ambiente: MICROMETRO_AIUTO", "environment variable: MICROMETRO_COMPITO",
          "environment variable: MICROMETRO_DATA_DIR", "(predefinito: nessuno)",
          "(default: impostare)", "Cartella dei dati predefinita: /home/ada/Documenti/Micrometro",
          "Default data folder: /home/ada/Documenti/Micrometro"})
        EXPECT_NE(help.find(expected), std::string::npos) << expected;
    // Every option once in each language.
    size_t count = 0;
    // The two blanks before the name and the one after it tie the match to the option's own entry;
    // "--aiuto" elsewhere in a sentence with a single blank before it is not counted.
    for (size_t at = help.find("  --aiuto "); at != std::string::npos;
         at = help.find("  --aiuto ", at + 1))
        ++count;
    // One entry in the Italian part and one in the English part.
    EXPECT_EQ(count, 2u);
}

TEST(command_line, VersionIsTheProjects) {
    // The macro must expand to a quoted string, because it is joined to the literals on either
    // side of it at compile time. The closing newline belongs to the returned text.
    EXPECT_EQ(command_line_version(), "micrometro " MICROMETRO_TEST_VERSION "\n");
}

} // namespace
