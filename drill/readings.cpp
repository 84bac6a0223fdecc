// The readings of one exercise: a random measurement, the setting with the four keys and
// a full redraw per key, the confirmation and the verdict.
#include "drill/class_results.h"
#include "drill/drill.h"
#include "drill/drill_state.h"
#include "drill/statements.h"
#include "runtime/core/random_time.h"
#include "runtime/display/gestures.h"

#include <cmath>

// Statements and their numbers are kept in two columns, so the formatter is off here.
// clang-format off

namespace {

// The thimble's left edge moves 10 units per millimetre and 1 unit per tenth.
void compute_thimble_position(uint32_t line) {
    double tenths = std::floor(double((10 + drill.setting_hundredths) / 10));
    drill.thimble_x = float(double(10 * drill.setting_mm) + tenths + 50);       end_stmt(line);
    drill.body_x = drill.thimble_x + drill.bevel_length;                        end_stmt(line + 1);
}

// The drawn micrometer reads from 0.00 to 24.99 mm: below 0 the sleeve loses its zero
// tick, from 25 mm on the thimble runs off the page's right edge.
constexpr float lowest_setting_mm = 0;
constexpr float highest_setting_mm = 24;

void apply_setting_key() {
    float kept_mm = drill.setting_mm;
    float kept_hundredths = drill.setting_hundredths;
    if (cond(730, key_equals(drill.key, "+"))) {
        drill.setting_hundredths = drill.setting_hundredths + 1;                end_stmt(731);
        if (cond(732, drill.setting_hundredths > 99)) {
            drill.setting_hundredths = 0;                                       end_stmt(733);
            drill.setting_mm = drill.setting_mm + 1;                            end_stmt(734);
        }
    }
    if (cond(735, key_equals(drill.key, "-"))) {
        drill.setting_hundredths = drill.setting_hundredths - 1;                end_stmt(736);
        if (cond(737, drill.setting_hundredths < 0)) {
            drill.setting_hundredths = 99;                                      end_stmt(738);
            drill.setting_mm = drill.setting_mm - 1;                            end_stmt(739);
        }
    }
    if (cond(740, key_equals(drill.key, "*"))) {
        drill.setting_hundredths = drill.setting_hundredths + 10;               end_stmt(741);
        if (cond(742, drill.setting_hundredths > 99)) {
            drill.setting_hundredths = 0;                                       end_stmt(743);
            drill.setting_mm = drill.setting_mm + 1;                            end_stmt(744);
        }
    }
    if (cond(745, key_equals(drill.key, "/"))) {
        drill.setting_hundredths = drill.setting_hundredths - 10;               end_stmt(746);
        if (cond(747, drill.setting_hundredths < 0)) {
            drill.setting_hundredths = 99;                                      end_stmt(748);
            drill.setting_mm = drill.setting_mm - 1;                            end_stmt(749);
        }
    }
    // A key that would leave the scale does nothing.
    if (cond(751, drill.setting_mm < lowest_setting_mm ||
                  drill.setting_mm > highest_setting_mm)) {
        drill.setting_mm = kept_mm;                                             end_stmt(752);
        drill.setting_hundredths = kept_hundredths;                             end_stmt(753);
    }
    str_assign(drill.entry,
               str_from_single(drill.setting_mm + drill.setting_hundredths / 100));
                                                                                end_stmt(750);
}

} // namespace

void print_reading_status() {
    print("   MISURA N\xF8:", drill.reading_number, tab{25}, "RISPOSTE ESATTE:",
          drill.right_count, tab{50}, "RISPOSTE ERRATE:", drill.wrong_count);    end_stmt(714);
}

int32_t hundredths_of_setting() {
    return round_to_int(drill.setting_mm * 100 + drill.setting_hundredths);
}

// The whole reading screen from the current setting: thimble position, cleared page,
// status and instruction lines, the measurement and the micrometer.
void draw_reading_screen() {
    compute_thimble_position(711);
    clear_screen(0, 0, 0);                                                      end_stmt(713);
    print_reading_status();
    print();                                                                    end_stmt(715);
    print();                                                                    end_stmt(716);
    print("                      PREMI >> C << PER CONFERMARE");                 end_stmt(717);
    locate_cursor(round_to_int(drill.prompt_row), 1, 0, 0, 0, 3);               end_stmt(718);
    print(" IMPOSTARE MISURA  PREMERE  > + <  o  > - < PER VARIARE I CENTESIMI", stay);
                                                                                end_stmt(719);
    print();                                                                    end_stmt(720);
    print(" IMPOSTARE MISURA  PREMERE  > * <  o  > / < PER VARIARE I DECIMI", stay);
                                                                                end_stmt(721);
    locate_cursor(round_to_int(drill.prompt_row + 3), 18, 0, 0, 0, 3);         end_stmt(722);
    print("MISURA DA IMPOSTARE:", drill.target_text);                           end_stmt(723);
    draw_micrometer();                                                          end_stmt(724);
    name_thimble_for_turning();
    // Guided: the first readings show the setting's parts, the very first also their sum.
    if (cond(727, drill.help == help_level::guided && drill.reading_number <= 6)) {
        pick_out_parts(hundredths_of_setting());
        if (cond(728, drill.reading_number <= 3)) {
            print_parts_sum(round_to_int(drill.prompt_row + 6), 18, "LA TUA IMPOSTAZIONE: ",
                            hundredths_of_setting());
        }
    }
}

namespace {

// One pass of the setting: the screen redrawn, then one key.
void show_reading_and_take_key() {
    str_assign(drill.key, strings.empty_string);                                end_stmt(710);
    draw_reading_screen();
    str_assign(drill.entry, strings.empty_string);                              end_stmt(725);
    wait_key(drill.key);                                                        end_stmt(726);
    apply_setting_key();
}

void store_result(array_descriptor* answers, array_descriptor* targets, double index,
                  uint32_t line) {
    rt_string* answer = string_element(answers, index);
    if (answer) {
        str_assign(answer, drill.entry);
    }
    end_stmt(line);
    rt_string* target = string_element(targets, index);
    if (target) {
        str_assign(target, drill.target_text);
    }
    end_stmt(line + 1);
}

bool give_verdict() {
    if (cond(780, std::fabs(drill.answer_value - drill.target_value) < 0.001f)) {
        drill.right_count = drill.right_count + 1;                              end_stmt(781);
        store_result(drill.right_answers, drill.right_targets, drill.right_count, 782);
        note_played_reading(true);
        print();                                                                end_stmt(784);
        print(tab{20}, "***  RISPOSTA ESATTA !! ***");                          end_stmt(785);
        return true;
    } else {
        drill.wrong_count = to_int16(int32_t(drill.wrong_count) + 1);          end_stmt(786);
        store_result(drill.wrong_answers, drill.wrong_targets, drill.wrong_count, 787);
        note_played_reading(false);
        print();                                                                end_stmt(789);
        print(tab{10}, "*** RISPOSTA ERRATA *** : LA MISURA E'", drill.target_text,
              " LA RISPOSTA:", string_element(drill.wrong_answers, drill.wrong_count));
                                                                                end_stmt(790);
    }
    return false;
}

// The kind of the next item: a mixed exercise draws it (after the measurement, so the
// measurements are drawn as ever), never a fourth of a kind in a row (counted over the
// whole run, so also not across the start of the next exercise).
void choose_item_kind() {
    if (drill.exercise != exercise_kind::mixed) {
        drill.reading_item = drill.exercise == exercise_kind::reading;
        return;
    }
    bool reading = rnd_next(0, false) < 0.5f;                                   end_stmt(797);
    if (drill.items_of_a_kind >= 3 && reading == drill.last_item_reading) reading = !reading;
    drill.items_of_a_kind = reading == drill.last_item_reading ? drill.items_of_a_kind + 1 : 1;
    drill.last_item_reading = reading;
    drill.reading_item = reading;
}

int32_t hundredths_of(float millimetres) {
    return int32_t(std::lround(double(millimetres) * 100));
}

} // namespace

void run_readings() {
    clear_screen(0, 0, 0);                                                      end_stmt(700);
    drill.right_count = 0;                                                      end_stmt(701);
    drill.wrong_count = 0;                                                      end_stmt(702);
    // Each exercise's statistics page counts its own rows.
    drill.list_rows = 0;                                                        end_stmt(795);
    start_played_readings();

    float last_reading = float(drill.reading_count);
    for (drill.reading_number = 1; drill.reading_number <= last_reading;
         drill.reading_number += 1) {
        clear_screen(0, 0, 0);                                                  end_stmt(703);
        randomize_seed(timer_seconds(0, false), 1);                             end_stmt(704);
        drill.target_hundredths =
            to_int16(round_even(std::floor(double(100 * rnd_next(0, false)))));  end_stmt(705);
        drill.setting_mm = float(1 + std::floor(double(23 * rnd_next(0, false))));
                                                                                end_stmt(706);
        drill.setting_hundredths = 0;                                           end_stmt(707);
        drill.target_value = float(static_cast<long double>(drill.setting_mm) +
                                   static_cast<long double>(drill.target_hundredths) / 100);
                                                                                end_stmt(708);
        str_assign(drill.target_text, str_from_single(drill.target_value));     end_stmt(709);
        str_assign(drill.entry, str_from_single(drill.setting_mm));             end_stmt(760);
        compute_thimble_position(761);
        choose_item_kind();

        for (;;) {
            if (drill.reading_item) {
                run_reading_item();
                break;
            }
            while (cond(763, !key_is(drill.key, "C"))) show_reading_and_take_key();
            // The setting is done: hands on the thimble no longer turn it (a drag would
            // otherwise answer the verdict's "any key"); "N" draws and names it again.
            hide_thimble_area();

            locate_cursor(round_to_int(drill.prompt_row + 4), 20, 0, 0, 0, 3);  end_stmt(764);
            print(" CONFERMI ? [S/N] ", stay);                                  end_stmt(765);
            bool confirmed = false;
            for (;;) {
                wait_key(drill.reply);                                          end_stmt(766);
                if (cond(767, key_is(drill.reply, "N"))) {
                    str_assign(drill.key, strings.empty_string);                end_stmt(768);
                    break;
                }
                if (cond(769, key_is(drill.reply, "S"))) {
                    confirmed = true;
                    break;
                }
            }
            if (confirmed) break;
        }

        drill.answer_value = float(str_val(drill.entry));                       end_stmt(770);
        print();                                                                end_stmt(771);
        print();                                                                end_stmt(772);
        const bool right = give_verdict();
        print();                                                                end_stmt(791);
        print("PREMI UN TASTO PER CONTINUARE...", stay);                        end_stmt(792);
        wait_key(drill.key);                                                    end_stmt(793);
        hide_thimble_area(); // the micrometer goes with the verdict's screen
        if (cond(798, !right && drill.help != help_level::none)) {
            show_explanation(hundredths_of(drill.target_value), hundredths_of(drill.answer_value),
                             drill.reading_item);
        }
        clear_screen(0, 0, 0);                                                  end_stmt(794);
        // The key that left the verdict belongs to it alone, not to the next setting.
        str_assign(drill.key, strings.empty_string);                            end_stmt(796);
    }
}
