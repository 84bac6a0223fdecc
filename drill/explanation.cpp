// Teaching on the instrument itself: the three parts of a reading picked out on the drawn
// micrometer (colours of their own, a short label beside each), the parts' sum line, and
// the explanation screen shown after a wrong verdict, where T switches the picture
// between the right measurement and the student's own answer.
#include "drill/drill.h"
#include "drill/drill_state.h"
#include "drill/reading_parts.h"
#include "drill/statements.h"
#include "runtime/graphics/lines.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_statements.h"

#include <cmath>
#include <string>

// Statements and their numbers are kept in two columns, so the formatter is off here.
// clang-format off

namespace {

constexpr int32_t LINE = 0;
constexpr int32_t FILLED_BOX = 2;
constexpr uint32_t ABSOLUTE_WITH_COLOUR = 9;

// The parts' colours, from the 16-colour palette, apart from the drawing's own.
constexpr uint32_t MILLIMETRE_COLOUR = 14; // yellow
constexpr uint32_t HALF_COLOUR = 11;       // light cyan
constexpr uint32_t THIMBLE_COLOUR = 13;    // light magenta

// Text rows of the labels: below the sleeve's numbers, above the half-millimetre marks,
// and just above the datum line on the thimble (configuration 9, 8 pixels a row).
constexpr int32_t MILLIMETRE_LABEL_ROW = 37;
constexpr int32_t HALF_LABEL_ROW = 27;
constexpr int32_t THIMBLE_LABEL_ROW = 30;

// Rows of the explanation screen; the micrometer keeps its place below row 17.
constexpr int32_t RIGHT_SUM_ROW = 2;
constexpr int32_t ANSWER_SUM_ROW = 4;
constexpr int32_t FIRST_DIFFERENCE_ROW = 7;
constexpr int32_t SWITCH_PROMPT_ROW = 15;
constexpr int32_t CAPTION_ROW = 17;
constexpr int32_t SUM_COLUMN = 20; // where the sums start, after their labels

uint32_t foreground() {
    return write_page != nullptr ? write_page->fore_colour : 15;
}

void line(float x1, float y1, float x2, float y2, uint32_t colour) {
    draw_line(x1, y1, x2, y2, colour, LINE, 0, ABSOLUTE_WITH_COLOUR);
}
void box(float x1, float y1, float x2, float y2, uint32_t colour) {
    draw_line(x1, y1, x2, y2, colour, FILLED_BOX, 0, ABSOLUTE_WITH_COLOUR);
}

// One piece of text at the cursor, in `colour`, the line kept open.
void print_in(const std::string& piece, uint32_t colour, uint32_t base, uint32_t line_number) {
    set_colour(colour, 0, 0, 1);                                                end_stmt(line_number);
    print(text(piece.c_str()), stay);                                           end_stmt(line_number + 1);
    set_colour(base, 0, 0, 1);                                                  end_stmt(line_number + 2);
}

// `label` ends on the text column of x: the column before the one x is in, so that the
// label's cells never reach the mark or the thimble to its right.
int32_t label_column(float x, size_t length) {
    int32_t last = int32_t(std::floor(double(x) / 8));
    int32_t first = last - int32_t(length) + 1;
    return first < 1 ? 1 : first;
}

void print_label(const std::string& label, int32_t row, int32_t column, uint32_t colour,
                 uint32_t line_number) {
    locate_cursor(row, column, 0, 0, 0, 3);                                     end_stmt(line_number);
    print_in(label, colour, foreground(), line_number + 1);
}

std::string two_decimals(int32_t hundredths) {
    char text[8];
    std::snprintf(text, sizeof text, "0,%02d", int(hundredths));
    return text;
}

} // namespace

void print_parts_sum(int32_t row, int32_t column, const char* label, int32_t hundredths) {
    const reading_parts parts = parts_of(hundredths);
    const uint32_t base = foreground();
    const std::string sum = parts_sum_text(hundredths);
    // "12 mm + 0,50 mm + 0,34 mm = 12,84 mm": the three parts in their colours.
    const size_t first_plus = sum.find(" + ");
    const size_t second_plus = sum.find(" + ", first_plus + 3);
    const size_t equals = sum.find(" = ");
    locate_cursor(row, column, 0, 0, 0, 3);                                     end_stmt(1300);
    print(text(label), stay);                                                   end_stmt(1301);
    print_in(sum.substr(0, first_plus), MILLIMETRE_COLOUR, base, 1302);
    print(" + ", stay);                                                         end_stmt(1305);
    print_in(sum.substr(first_plus + 3, second_plus - first_plus - 3),
             parts.half != 0 ? HALF_COLOUR : base, base, 1306);
    print(" + ", stay);                                                         end_stmt(1309);
    print_in(sum.substr(second_plus + 3, equals - second_plus - 3), THIMBLE_COLOUR, base, 1310);
    print(text(sum.substr(equals).c_str()));                                    end_stmt(1313);
}

void pick_out_parts(int32_t hundredths) {
    const reading_parts parts = parts_of(hundredths);
    // The last millimetre mark left uncovered, below the datum line, three pixels wide.
    float mark_x = 50 + 10 * float(parts.millimetres) + drill.tick_shift;
    for (int32_t dx = -1; dx <= 1; ++dx) {
        line(mark_x + float(dx), 2, mark_x + float(dx), drill.tick_length, MILLIMETRE_COLOUR);
                                                                                end_stmt(1320);
    }
    std::string label = std::to_string(parts.millimetres) + " mm";
    print_label(label, MILLIMETRE_LABEL_ROW, label_column(mark_x, label.size()), MILLIMETRE_COLOUR,
                1321);
    // The half-millimetre mark past it, above the datum line, when it counts.
    if (cond(1330, parts.half != 0)) {
        float half_x = mark_x + 5;
        for (int32_t dx = -1; dx <= 1; ++dx) {
            line(half_x + float(dx), -drill.tick_length, half_x + float(dx), -2, HALF_COLOUR);
                                                                                end_stmt(1331);
        }
        print_label("0,50", HALF_LABEL_ROW, label_column(half_x, 4), HALF_COLOUR, 1332);
    }
    // The thimble's mark on the datum line, three pixels high, and its hundredths beside
    // the thimble's numbers.
    box(drill.body_x, -1, drill.body_x + 15, 1, THIMBLE_COLOUR);                end_stmt(1340);
    int32_t column = int32_t(std::ceil(double(drill.body_x + 60) / 8)) + 1;
    print_label(two_decimals(parts.thimble), THIMBLE_LABEL_ROW, column, THIMBLE_COLOUR, 1341);
}

void draw_micrometer_at(int32_t hundredths) {
    drill.setting_mm = float(hundredths / 100);                                 end_stmt(1350);
    drill.setting_hundredths = float(hundredths % 100);                         end_stmt(1351);
    double tenths = std::floor(double((10 + drill.setting_hundredths) / 10));
    drill.thimble_x = float(double(10 * drill.setting_mm) + tenths + 50);       end_stmt(1352);
    drill.body_x = drill.thimble_x + drill.bevel_length;                        end_stmt(1353);
    draw_micrometer();                                                          end_stmt(1354);
}

void draw_explanation(int32_t target, int32_t answer, bool reading, bool answer_shown) {
    clear_screen(0, 0, 0);                                                      end_stmt(1100);
    print_parts_sum(RIGHT_SUM_ROW, 1, "LA MISURA GIUSTA:  ", target);
    print_parts_sum(ANSWER_SUM_ROW, 1, "LA TUA RISPOSTA:   ", answer);
    int32_t row = FIRST_DIFFERENCE_ROW;
    for (const std::string& difference :
         difference_lines(target, answer, reading ? answer_kind::read : answer_kind::set)) {
        locate_cursor(row, 1, 0, 0, 0, 3);                                      end_stmt(1101);
        print(text(difference.c_str()));                                       end_stmt(1102);
        row += 2;
    }
    const char* yours = reading ? "LA TUA LETTURA" : "LA TUA IMPOSTAZIONE";
    const std::string other = answer_shown ? "LA MISURA GIUSTA" : yours;
    const std::string prompt = "PREMI > T < PER VEDERE " + other + ", UN ALTRO TASTO PER CONTINUARE";
    locate_cursor(SWITCH_PROMPT_ROW, 1, 0, 0, 0, 3);                            end_stmt(1103);
    print(text(prompt.c_str()));                                                end_stmt(1104);
    const std::string caption =
        std::string("MICROMETRO: ") + (answer_shown ? yours : "MISURA GIUSTA");
    locate_cursor(CAPTION_ROW, 1, 0, 0, 0, 3);                                  end_stmt(1105);
    print(text(caption.c_str()));                                               end_stmt(1106);
    const int32_t shown = answer_shown ? answer : target;
    draw_micrometer_at(shown);
    pick_out_parts(shown);
}

void show_explanation(int32_t target, int32_t answer, bool reading) {
    // The drawing works from the setting fields: they are given back afterwards.
    const float kept_mm = drill.setting_mm;
    const float kept_hundredths = drill.setting_hundredths;
    bool answer_shown = false;
    for (;;) {
        draw_explanation(target, answer, reading, answer_shown);
        wait_key(drill.key);                                                    end_stmt(1110);
        if (!cond(1111, key_is(drill.key, "T"))) break;
        answer_shown = !answer_shown;
    }
    drill.setting_mm = kept_mm;                                                 end_stmt(1112);
    drill.setting_hundredths = kept_hundredths;                                 end_stmt(1113);
}
