// The statistics page, the printed report and the exit question.
#include "drill/class_results.h"
#include "drill/drill.h"
#include "drill/drill_options.h"
#include "drill/drill_state.h"
#include "drill/statements.h"
#include "runtime/display/gestures.h"
#include "runtime/process/host_hints.h"
#include "runtime/process/program_thread.h"
#include "runtime/screen/page_copy.h"
#include "runtime/screen/screen_statements.h"

#include <string>

// Statements and their numbers are kept in two columns, so the formatter is off here.
// clang-format off

namespace {

// "                     ESERCIZIO: MISTO   AIUTO: GUIDATO": the labels' colons under the
// one of "NOME:"; empty for the default exercise with no help.
std::string teaching_choice_line() {
    std::string line;
    if (drill.exercise != exercise_kind::setting)
        line += std::string("ESERCIZIO: ") + exercise_kind_word(drill.exercise);
    if (drill.help != help_level::none) {
        if (!line.empty()) line += "   ";
        line += std::string("AIUTO: ") + help_level_word(drill.help);
    }
    if (line.empty()) return line;
    const size_t colon = line.find(':');
    return std::string(30 - colon, ' ') + line;
}

// Groups of four list items are counted over the exercise; while the count stands at 20
// every item first waits for a key and restarts the lists at row 7.
void count_list_row(float item) {
    if (cond(810, round_to_int(item) % 4 == 0)) {
        drill.list_rows = drill.list_rows + 1;                                  end_stmt(811);
    }
    if (cond(812, drill.list_rows == 20)) {
        wait_key(drill.key);                                                    end_stmt(813);
        locate_cursor(7, 1, 0, 0, 0, 3);                                        end_stmt(814);
    }
}

} // namespace

void show_statistics() {
    // The exercise is finished: its readings go to the class results file.
    record_exercise_results();
    tell_host_unsaved_work(false);
    clear_screen(0, 0, 0);                                                      end_stmt(800);
    print("       *******************   STATISTICHE  *********************");   end_stmt(801);
    print();                                                                    end_stmt(802);
    print("NUMERO LETTURE:", drill.reading_count, "    NUMERO ERRORI:", drill.wrong_count);
                                                                                end_stmt(803);
    print("                          NOME:", drill.student_name);                 end_stmt(804);
    print();                                                                    end_stmt(805);
    locate_cursor(7, 1, 0, 0, 0, 3);                                            end_stmt(806);
    print("                  RISPOSTE ESATTE: risposta > misura");               end_stmt(807);

    float right_items = drill.right_count;
    for (drill.item = 1; drill.item <= right_items; drill.item += 1) {
        count_list_row(drill.item);
        set_colour(7, 0, 0, 1);                                                 end_stmt(815);
        print(string_element(drill.right_answers, drill.item), stay);          end_stmt(816);
        set_colour(15, 0, 0, 1);                                                end_stmt(817);
        print("\xAF", string_element(drill.right_targets, drill.item), comma);  end_stmt(818);
    }

    print();                                                                    end_stmt(820);
    print("                   RISPOSTE ERRATE: risposta > misura");              end_stmt(821);
    float wrong_items = float(drill.wrong_count);
    for (drill.item = 1; drill.item <= wrong_items; drill.item += 1) {
        count_list_row(drill.item);
        set_colour(15, 0, 0, 1);                                                end_stmt(822);
        print(string_element(drill.wrong_answers, drill.item), stay);          end_stmt(823);
        set_colour(15, 0, 0, 1);                                                end_stmt(824);
        print("\xAF", string_element(drill.wrong_targets, drill.item), comma);  end_stmt(825);
    }

    print();                                                                    end_stmt(830);
    print();                                                                    end_stmt(831);
    print("     STAMPARE I RISULTATI?   [S/N]");                                end_stmt(832);
    for (;;) {
        wait_key(drill.key);                                                    end_stmt(833);
        if (cond(834, key_is(drill.key, "S"))) {
            print_report();                                                     end_stmt(835);
            return;
        }
        if (cond(836, key_is(drill.key, "N"))) return;
    }
}

void print_report() {
    // The report's pages are the student's.
    name_print_jobs();
    lprint("       *******************   STATISTICHE  *********************");  end_stmt(900);
    lprint();                                                                   end_stmt(901);
    lprint("NUMERO LETTURE:", drill.reading_count, "    NUMERO ERRORI:", drill.wrong_count);
                                                                                end_stmt(902);
    lprint("                          NOME:", drill.student_name);                end_stmt(903);
    // A chosen exercise or help level is named under the name; the default adds nothing.
    if (cond(918, !teaching_choice_line().empty())) {
        lprint(text(teaching_choice_line().c_str()));                          end_stmt(919);
    }
    lprint();                                                                   end_stmt(904);
    lprint("                  RISPOSTE ESATTE: risposta > misura");              end_stmt(905);
    float right_items = drill.right_count;
    for (drill.item = 1; drill.item <= right_items; drill.item += 1) {
        if (cond(906, round_to_int(drill.item) % 6 == 0)) {
            lprint();                                                           end_stmt(907);
        }
        lprint(string_element(drill.right_answers, drill.item), "\xAF",
               string_element(drill.right_targets, drill.item), comma);        end_stmt(908);
    }
    lprint();                                                                   end_stmt(909);
    lprint("                   RISPOSTE ERRATE: risposta > misura");             end_stmt(910);
    float wrong_items = float(drill.wrong_count);
    for (drill.item = 1; drill.item <= wrong_items; drill.item += 1) {
        if (cond(911, round_to_int(drill.item) % 4 == 0)) {
            lprint();                                                           end_stmt(912);
        }
        // Character 14 is printed as its glyph, not taken as a control code.
        lprint("\x0E", string_element(drill.wrong_answers, drill.item), "\xAF",
               string_element(drill.wrong_targets, drill.item), comma);        end_stmt(913);
    }
    lprint();                                                                   end_stmt(914);
    lprint();                                                                   end_stmt(915);
    drill.right_count = 0;                                                      end_stmt(916);
    drill.wrong_count = 0;                                                      end_stmt(917);
}

void confirm_exit() {
    // Runs inside the statement hook: its temporaries are its own.
    uint32_t interrupted_mark = statement_mark;
    statement_mark = temporaries_mark();

    // "N" gives back whatever screen the question interrupted, exactly as it was: its
    // page, its text cursor and its colours.
    page_state_copy interrupted_screen;
    copy_write_page(interrupted_screen);                                        end_stmt(1008);
    // A micrometer under the question cannot be turned; "N" gives it back with its screen.
    const thimble_area interrupted_thimble = named_thimble_area();
    hide_thimble_area();
    clear_screen(0, 0, 0);                                                      end_stmt(1000);
    print();                                                                    end_stmt(1001);
    print();                                                                    end_stmt(1002);
    print();                                                                    end_stmt(1003);
    print("                       Vuoi VERAMENTE uscire? ([S/N]");              end_stmt(1004);
    for (;;) {
        // The key wait sleeps between its looks at the keyboard, as every wait does.
        wait_key(drill.reply);                                                  end_stmt(1005);
        if (cond(1006, key_is(drill.reply, "S"))) {
            end_program();
        }
        if (cond(1007, key_is(drill.reply, "N"))) break;
    }
    put_back_write_page(interrupted_screen);                                    end_stmt(1009);
    name_thimble_area(interrupted_thimble);

    statement_mark = interrupted_mark;
}
