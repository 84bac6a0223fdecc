// A reading item: the micrometer is set to the measurement, drawn exactly as a reading
// screen draws that setting, and the student types the value read (digits and one
// decimal separator), confirms with Enter and answers the same question as for a setting.
#include "drill/drill.h"
#include "drill/drill_state.h"
#include "drill/reading_parts.h"
#include "drill/statements.h"
#include "runtime/screen/screen_statements.h"

#include <cmath>
#include <string>

// Statements and their numbers are kept in two columns, so the formatter is off here.
// clang-format off

namespace {

constexpr char ENTER = 13;

int32_t measurement_hundredths() {
    return int32_t(std::lround(double(drill.target_value) * 100));
}

void draw_reading_item_screen() {
    clear_screen(0, 0, 0);                                                      end_stmt(1200);
    print_reading_status();
    print();                                                                    end_stmt(1201);
    print();                                                                    end_stmt(1202);
    print("                      PREMI >> INVIO << PER CONFERMARE");             end_stmt(1203);
    locate_cursor(round_to_int(drill.prompt_row), 1, 0, 0, 0, 3);               end_stmt(1204);
    print(" LEGGI LA MISURA SUL MICROMETRO E SCRIVILA (ESEMPIO: 12,34)");       end_stmt(1205);
    locate_cursor(round_to_int(drill.prompt_row + 3), 18, 0, 0, 0, 3);         end_stmt(1206);
    const std::string typed = drill.typed.text + "_";
    print("LA TUA LETTURA: ", text(typed.c_str()));                             end_stmt(1207);
    if (cond(1208, drill.typed_refused)) {
        locate_cursor(round_to_int(drill.prompt_row + 5), 18, 0, 0, 0, 3);     end_stmt(1209);
        print("SCRIVI UNA MISURA DA 0,00 A 24,99");                             end_stmt(1210);
    }
    const int32_t target = measurement_hundredths();
    draw_micrometer_at(target);
    // Guided: the first readings show the measurement's parts, and the very first the sum
    // of the value typed so far.
    if (cond(1211, drill.help == help_level::guided && drill.reading_number <= 6)) {
        pick_out_parts(target);
        const int32_t typed_value = typed_reading_hundredths(drill.typed);
        if (cond(1212, drill.reading_number <= 3 && typed_value >= 0)) {
            print_parts_sum(round_to_int(drill.prompt_row + 6), 18, "LA TUA LETTURA: ",
                            typed_value);
        }
    }
}

// The confirmation question; true on "S", false on "N" (back to typing).
bool confirmed() {
    locate_cursor(round_to_int(drill.prompt_row + 4), 20, 0, 0, 0, 3);          end_stmt(1220);
    print(" CONFERMI ? [S/N] ", stay);                                          end_stmt(1221);
    for (;;) {
        wait_key(drill.reply);                                                  end_stmt(1222);
        if (cond(1223, key_is(drill.reply, "N"))) return false;
        if (cond(1224, key_is(drill.reply, "S"))) return true;
    }
}

} // namespace

void run_reading_item() {
    drill.typed = typed_reading{};
    drill.typed_refused = false;
    for (;;) {
        draw_reading_item_screen();
        wait_key(drill.key);                                                    end_stmt(1231);
        const char key = drill.key->length > 0 ? char(drill.key->data[0]) : 0;
        if (cond(1232, key == ENTER)) {
            const int32_t value = typed_reading_hundredths(drill.typed);
            drill.typed_refused = value < 0;
            if (cond(1233, drill.typed_refused)) continue;
            if (!confirmed()) continue;
            drill.answer_value = float(value) / 100;                            end_stmt(1234);
            str_assign(drill.entry, str_from_single(drill.answer_value));       end_stmt(1235);
            break;
        }
        if (type_reading_key(drill.typed, key)) drill.typed_refused = false;
    }
    // The setting fields hold the measurement drawn, its whole millimetres as ever.
    drill.setting_mm = float(measurement_hundredths() / 100);                  end_stmt(1236);
    drill.setting_hundredths = 0;                                               end_stmt(1237);
}
