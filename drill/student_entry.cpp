// Title screen, the student's name and the number of readings.
#include "drill/drill.h"
#include "drill/drill_state.h"
#include "drill/statements.h"
#include "runtime/process/host_hints.h"

// Statements and their numbers are kept in two columns, so the formatter is off here.
// clang-format off

void title_screen() {
    clear_screen(0, 0, 0);                                                      end_stmt(200);
    // All five passes end with the same statement number, so an error in any of these blank lines
    // is reported as 201.
    for (int i = 0; i < 5; i++) {
        print();                                                                end_stmt(201);
    }
    print("              PROGRAMMA ESERCITAZIONI LETTURE MICROMETRO");            end_stmt(202);
    for (int i = 0; i < 4; i++) {
        print();                                                                end_stmt(203);
    }
    print("                         by Delcarvintosi");                          end_stmt(204);
    for (int i = 0; i < 6; i++) {
        print();                                                                end_stmt(205);
    }
    print("                        VERSIONE 07/05/96");                          end_stmt(206);
    print("   ");                                                               end_stmt(207);
    for (int i = 0; i < 3; i++) {
        print();                                                                end_stmt(208);
    }
    print("                   PER  TERMINARE PREMERE  F1");                      end_stmt(209);
    // Holds the title until a key arrives. Which key it was is not tested here, and the name entry
    // overwrites drill.key with its own first key.
    wait_key(drill.key);                                                        end_stmt(210);
}

namespace {

// The prompt, the echo and the Backspace handling all take their row from here, so they stay on
// one line.
int16_t name_row() { return int16_t(drill.base_row + 2); }

int32_t entry_length() { return drill.entry->length; }

constexpr int32_t longest_name = 21;

// A name is printed on the screen and the report and written to the results: control
// characters (below 32, and 127) and the character 0 of extended keys would act there
// (a form feed clears the screen) instead of showing, so they never enter it.
bool is_control_key(rt_string* key) {
    // An empty string has no first character to read, so it is tested first and rejected like a
    // control key.
    if (key->length == 0) return true;
    const uint8_t code = key->data[0];
    return code < 32 || code == 127;
}

// A name made only of blanks shows nothing: it counts as no name at all.
bool entry_is_blank() {
    // With an empty entry the loop does not run and the result is true, so Enter pressed straight
    // away is refused too.
    for (int32_t i = 0; i < drill.entry->length; i++) {
        const uint8_t code = drill.entry->data[i];
        // Character 255 looks like a blank on a PC text screen and passes is_control_key, so a
        // name of such characters would look empty.
        if (code != ' ' && code != 255) return false;
    }
    return true;
}

} // namespace

// The inner loop edits drill.entry one key at a time until Enter; the question then either copies
// it to drill.student_name (S) or starts again with an empty entry (N). The question reads into
// drill.reply, so drill.key still holds the Enter when choose_reading_count looks at it.
void enter_student_name() {
    // From the name on, leaving would lose the exercise; a phone offers its keyboard.
    tell_host_unsaved_work(true);
    tell_host_text_wanted(true);
    clear_screen(0, 0, 0);                                                      end_stmt(300);
    // "NOME ALUNNO:" is 12 characters long, so starting it 12 columns to the left puts the first
    // letter of the name exactly at base_col.
    locate_cursor(name_row(), drill.base_col - 12, 0, 0, 0, 3);                 end_stmt(301);
    print("NOME ALUNNO:", stay);                                                end_stmt(302);

    for (;;) {  // restart point: the name is typed again
        str_assign(drill.entry, strings.empty_string);                          end_stmt(303);
        for (;;) {
            wait_key(drill.key);                                                end_stmt(304);
            // Each key is converted before it is appended, so the name is stored and shown in
            // capitals.
            str_assign(drill.key, str_upper(drill.key));                        end_stmt(305);
            // Backspace (8) and Enter (13) must be tested before is_control_key, which would
            // discard both as codes below 32.
            if (cond(306, str_equal(drill.key, str_chr(8)))) {
                if (cond(307, entry_length() > 0)) {
                    str_assign(drill.entry, str_left(drill.entry, entry_length() - 1));
                                                                                end_stmt(308);
                    locate_cursor(name_row(), drill.base_col + entry_length(), 0, 0, 0, 3);
                                                                                end_stmt(309);
                    print(drill.blank30);                                       end_stmt(310);
                }
                continue;
            }
            if (cond(311, str_equal(drill.key, str_chr(13)))) {
                // The refused blanks stay in the entry, and typing goes on after them.
                if (cond(312, entry_is_blank())) continue;
                break;
            }
            if (cond(324, is_control_key(drill.key))) continue;
            // A full name takes no more characters: Backspace or Enter go on.
            if (cond(316, entry_length() >= longest_name)) continue;
            str_assign(drill.entry, str_concat(drill.entry, drill.key));        end_stmt(313);
            // The previous print ended its line and moved the cursor away, so the whole entry is
            // redrawn from base_col instead of just the new character.
            locate_cursor(name_row(), drill.base_col, 0, 0, 0, 3);              end_stmt(314);
            print(drill.entry);                                                 end_stmt(315);
        }

        print();                                                                end_stmt(317);
        print();                                                                end_stmt(318);
        print(" CONFERMI ? [S/N] ", stay);                                      end_stmt(319);
        // Only keys pressed once the question stands answer it.
        do {
            // Takes waiting keys one by one until inkey gives an empty string. An error also ends
            // the loop, because cond then returns true.
            str_assign(drill.reply, inkey());                                   end_stmt(325);
        } while (!cond(326, drill.reply->length == 0));
        for (;;) {
            wait_key(drill.reply);                                              end_stmt(320);
            if (cond(321, key_is(drill.reply, "S"))) {
                str_assign(drill.student_name, drill.entry);                    end_stmt(322);
                // The hint stays on during the question and any retyping, and is withdrawn once
                // the name is accepted.
                tell_host_text_wanted(false);
                return;
            }
            // Leaves just the question loop; the outer loop then clears the entry. Keys other than
            // S and N are ignored.
            if (cond(323, key_is(drill.reply, "N"))) break;
        }
    }
}

namespace {

// Column of the marker under position `choice` (1..5) of the count list.
int32_t marker_column(float choice) {
    // List items start 11 columns apart, and their digits stand 2 columns inside the bracket.
    // Choice 1 gives base_col + 2, under the "10"; choice 5 gives base_col + 46, under the "50".
    return round_to_int(float(drill.base_col) - 9 + 11 * choice);
}

int16_t marker_row() { return int16_t(drill.base_row + 5); }

} // namespace

// Each pass acts on drill.key before waiting for the next one, so the key left by the caller
// matters: an Enter matches nothing and leads to the wait, while a leftover S would confirm 10 at
// once.
void choose_reading_count() {
    clear_screen(0, 0, 0);                                                      end_stmt(400);
    locate_cursor(drill.base_row + 1, drill.base_col - 4, 0, 0, 0, 3);          end_stmt(401);
    print("NUMERO LETTURE  \xAF - \xAE per diminuire  \xAF + \xAE per aumentare");
                                                                                end_stmt(402);
    locate_cursor(drill.base_row + 8, drill.base_col, 0, 0, 0, 3);              end_stmt(403);
    print(" PER CONFERMARE PREMI  \xAF S \xAE ", stay);                          end_stmt(404);
    locate_cursor(drill.base_row + 4, drill.base_col, 0, 0, 0, 3);              end_stmt(405);
    drill.choice = 1;                                                           end_stmt(406);
    drill.previous_choice = 1;                                                  end_stmt(407);
    print("[ 10 ]     [ 20 ]     [ 30 ]     [ 40 ]     [ 50 ]");                 end_stmt(408);
    locate_cursor(marker_row(), marker_column(drill.choice), 0, 0, 0, 3);       end_stmt(409);
    print("^^");                                                                end_stmt(410);
    drill.choice = 1;                                                           end_stmt(411);
    drill.previous_choice = 1;                                                  end_stmt(412);

    // The key that ended the name entry is looked at first.
    for (;;) {
        if (cond(413, key_equals(drill.key, "+"))) {
            drill.choice = drill.choice + 1;                                    end_stmt(414);
            // Wrapping from 6 to 1 keeps the choice within 1..5, the range marker_column and the
            // final count rely on.
            if (cond(415, drill.choice > 5)) {
                drill.choice = 1;                                               end_stmt(416);
            }
            locate_cursor(marker_row(), marker_column(drill.choice), 0, 0, 0, 3);
                                                                                end_stmt(417);
            print("^^");                                                        end_stmt(418);
            // The old marker is erased at previous_choice, which therefore must be updated after
            // this step. The five blanks end well before the next marker position, 11 columns on.
            locate_cursor(marker_row(), marker_column(drill.previous_choice), 0, 0, 0, 3);
                                                                                end_stmt(419);
            print("     ");                                                     end_stmt(420);
            drill.previous_choice = drill.choice;                               end_stmt(421);
        }
        if (cond(422, key_equals(drill.key, "-"))) {
            drill.choice = drill.choice - 1;                                    end_stmt(423);
            // Going down from 1 gives 0, which wraps to 5 and moves the marker to the far end of
            // the list.
            if (cond(424, drill.choice < 1)) {
                drill.choice = 5;                                               end_stmt(425);
            }
            locate_cursor(marker_row(), marker_column(drill.choice), 0, 0, 0, 3);
                                                                                end_stmt(426);
            print("^^");                                                        end_stmt(427);
            locate_cursor(marker_row(), marker_column(drill.previous_choice), 0, 0, 0, 3);
                                                                                end_stmt(428);
            print("        ");                                                  end_stmt(429);
            drill.previous_choice = drill.choice;                               end_stmt(430);
        }
        // Printing the marker moved the cursor, so the confirmation line is written again and the
        // cursor rests after it during the wait.
        locate_cursor(drill.base_row + 8, drill.base_col, 0, 0, 0, 3);          end_stmt(431);
        print(" PER CONFERMARE PREMI  \xAF S \xAE ", stay);                      end_stmt(432);
        if (cond(433, key_is(drill.key, "S"))) break;
        wait_key(drill.key);                                                    end_stmt(434);
    }
    // The choice is within 1..5, so the result is 10 to 50 and the conversion cannot overflow;
    // choice 3 gives 30 readings.
    drill.reading_count = to_int16(10 * drill.choice);                          end_stmt(435);
}
