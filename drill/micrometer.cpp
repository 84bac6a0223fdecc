// The drawn micrometer: the ruled band made once at start-up, and the whole picture
// redrawn for every key. All points are in drawing units of the logical window (y grows
// downwards, the micrometer's axis at y = 0). Values keep their program types: singles,
// with sin, cos and floor taken in double precision and the products rounded to single
// when stored.
#include "drill/drill.h"
#include "drill/drill_state.h"
#include "drill/statements.h"
#include "runtime/display/gestures.h"
#include "runtime/graphics/blocks.h"
#include "runtime/graphics/lines.h"
#include "runtime/screen/page_coords.h"
#include "runtime/screen/screen_statements.h"

#include <cmath>

// Statements and their numbers are kept in two columns, so the formatter is off here.
// clang-format off

namespace {

constexpr int32_t LINE = 0;
constexpr int32_t FILLED_BOX = 2;
constexpr uint32_t ABSOLUTE_WITH_COLOUR = 9;  // both points absolute, colour given
constexpr uint32_t RELATIVE_WITH_COLOUR = 15; // both points relative, colour given

void line(float x1, float y1, float x2, float y2, int32_t colour) {
    draw_line(x1, y1, x2, y2, uint32_t(colour), LINE, 0, ABSOLUTE_WITH_COLOUR);
}
void box(float x1, float y1, float x2, float y2, int32_t colour) {
    draw_line(x1, y1, x2, y2, uint32_t(colour), FILLED_BOX, 0, ABSOLUTE_WITH_COLOUR);
}
// Both points are offsets, the first from where the previous drawing call ended, the second from
// the first. A drawing call put in between would shift the figure.
void relative_line(float dx1, float dy1, float dx2, float dy2, int32_t colour) {
    draw_line(dx1, dy1, dx2, dy2, uint32_t(colour), LINE, 0, RELATIVE_WITH_COLOUR);
}
void relative_box(float dx1, float dy1, float dx2, float dy2, int32_t colour) {
    draw_line(dx1, dy1, dx2, dy2, uint32_t(colour), FILLED_BOX, 0, RELATIVE_WITH_COLOUR);
}

// Places digit image `digit` with its top-left corner at (x, y).
void place_digit(float x, float y) {
    // PUT_PSET replaces the pixels below it, so a digit covers an older one in the same cell.
    // drill.digit chooses the image and must be set before the call.
    put_block(x, y, digit_image_view(drill.digit), PUT_PSET, 0, 0);
}

// label_text = the integer text of label_value without its blanks.
void make_label_text() {
    str_assign(drill.label_text, str_ltrim(str_rtrim(str_from_int(drill.label_value))));
}

// digit = the numeric value of the character of label_text at position `item`.
int16_t label_digit_at(float item) {
    // Positions count from 1: with label_text "45", item 2 gives 5. make_label_text must have run
    // for the current label_value.
    return to_int16(double(str_val(str_mid(drill.label_text, round_to_int(item), 1, true))));
}

int32_t label_length() { return drill.label_text->length; }


// mark_angle and outer_y of the thimble mark `choice` divisions from the setting.
void compute_mark(uint32_t line_number) {
    // A turn has 50 divisions of pi / 25 each, and the sine projects the mark onto the picture.
    // With thimble_position 34, choice 15 makes 49 divisions, one short of a full turn, so outer_y
    // is about -12, just above the datum line.
    drill.mark_angle = (drill.choice + drill.thimble_position) * (drill.pi_value / 25);
                                                                                end_stmt(line_number);
    drill.outer_y = float(std::sin(double(drill.mark_angle)) * drill.thimble_radius);
                                                                                end_stmt(line_number + 1);
}

// The front marks with their numbers; `digit_spacing` is the step between the digits of
// a number (the first pass uses digit_w + 1, the second digit_w + 2).
void draw_thimble_marks(int32_t digit_spacing, uint32_t base) {
    // Choices 0 and 50 are the same mark a full turn apart, and both are labelled 0. The pass uses
    // statement numbers base to base + 10, so two passes need bases at least 11 apart.
    for (drill.choice = 0; drill.choice <= 50; drill.choice += 5) {
        compute_mark(base);
        bool front = std::cos(double(drill.mark_angle)) > 0;
        // The sine alone can't tell the front of the thimble from the back, since both project to
        // the same heights; a positive cosine keeps the front marks. The radius test drops marks
        // that would fall on the outline.
        if (cond(base + 2, drill.thimble_radius - 1 > std::fabs(drill.outer_y) && front)) {
            line(drill.bevel_length + drill.thimble_x + 15, drill.outer_y,
                 drill.thimble_x + drill.bevel_length, drill.outer_y, drill.scale_colour);
                                                                                end_stmt(base + 3);
        }
        // Numbers need more room than marks: with radius 95 and digit_h 10 they stop at 85 units
        // from the axis, so that a digit doesn't run over the thimble's edge.
        if (cond(base + 4,
                 drill.thimble_radius - float(drill.digit_h) > std::fabs(drill.outer_y) &&
                     front)) {
            // Numbers fall as the angle grows, which brings the number equal to thimble_position
            // to the datum line: number 35 belongs to choice 15, and at position 35 the two add up
            // to 50 divisions, a full turn, where the sine is about 0.
            drill.label_value = to_int16(round_even(50 - drill.choice));        end_stmt(base + 5);
            if (cond(base + 6, drill.label_value == 50)) {
                drill.label_value = 0;                                          end_stmt(base + 7);
            }
            make_label_text();                                                  end_stmt(base + 8);
            for (drill.item = 1; drill.item <= float(label_length()); drill.item += 1) {
                drill.digit = label_digit_at(drill.item);                       end_stmt(base + 9);
                place_digit(float(digit_spacing) * drill.item +
                                (drill.bevel_length + drill.thimble_x + 15),
                            drill.outer_y + drill.digit_rise);                  end_stmt(base + 10);
            }
        }
    }
}

} // namespace

// Draws the band at the left of the window, captures it into band_image and clears the screen
// again. It must run before draw_micrometer, which only copies the captured block, and band_image
// must have its elements by then, as the view is taken from element 0.
void build_ruled_band() {
    drill.band_offset = 150;                                                    end_stmt(500);
    drill.band_width = 75;                                                      end_stmt(501);
    if (drill.display_mode == 12) {
        // The height of the window, 480 units here and 350 in the other branch, equals the pixel
        // rows of the screen mode, so a drawing unit is about one pixel in either mode.
        set_window_coords(0, 150, 640, -330, 3);                                end_stmt(502);
    } else {
        set_screen_mode(9, 0, 0, 0, 0, 1);                                      end_stmt(503);
        set_window_coords(0, 110, 640, -240, 3);                                end_stmt(504);
    }
    float radius = 5 + drill.thimble_radius;
    // The 51 lines are evenly spaced in angle over half a turn, not in height, which makes the
    // band look round: with radius 100, steps 0 and 1 lie about 6.3 units apart, steps 24 and 25
    // only about 0.2.
    for (drill.angle_step = -25; drill.angle_step <= 25; drill.angle_step += 1) {
        drill.mark_angle = drill.angle_step * (drill.pi_value / 50);            end_stmt(505);
        drill.inner_y = float(std::sin(double(drill.mark_angle)) * radius);     end_stmt(506);
        line(0, drill.inner_y, drill.band_width, drill.inner_y, drill.band_colour);
                                                                                end_stmt(507);
    }
    box(0, 5 + drill.thimble_radius, 3, -drill.thimble_radius - 5, drill.band_colour);
                                                                                end_stmt(508);
    box(drill.band_width, 5 + drill.thimble_radius, drill.band_width - 3,
        -drill.thimble_radius - 5, drill.band_colour);                          end_stmt(509);
    // The captured rectangle reaches 5 units past the thimble radius on both sides;
    // draw_micrometer places the block with the same -thimble_radius - 5, so the two must change
    // together.
    get_block(0, 5 + drill.thimble_radius, drill.band_width, -drill.thimble_radius - 5,
              int16_array_view(drill.band_image, 0), 0, 0);                     end_stmt(510);
    clear_screen(0, 0, 0);                                                      end_stmt(511);
}

// Paints from back to front: sleeve and scales, then the thimble over them, then band, bevel and
// numbers. The caller sets thimble_x, body_x (thimble_x + bevel_length) and setting_hundredths
// beforehand, as draw_micrometer_at does. Shared work fields such as item, digit, choice and
// label_text are overwritten.
void draw_micrometer() {
    // Sleeve outline.
    float right_end = drill.tick_shift + drill.thimble_x;
    // The sleeve's left end is measured back from the thimble and moves with it, while the scale
    // below starts at the fixed x = 50.
    box(right_end, drill.sleeve_radius - 2, right_end - drill.sleeve_length,
        drill.sleeve_radius - 2 - drill.outline_width, drill.outline_colour);   end_stmt(600);
    box(right_end, 2 - drill.sleeve_radius, right_end - drill.sleeve_length,
        2 - drill.sleeve_radius + drill.outline_width, drill.outline_colour);   end_stmt(601);
    box(right_end - drill.sleeve_length, drill.sleeve_radius - 4,
        right_end - drill.sleeve_length - 1, 4 - drill.sleeve_radius, drill.outline_colour);
                                                                                end_stmt(602);

    // Sleeve labels 0, 5, 10, ... under the long ticks.
    float label_limit = drill.thimble_x - 1;
    // A millimetre is 10 units and zero lies at x = 50, so x = 150 is labelled 10. Labels at or
    // past the thimble's edge are left out.
    for (drill.sleeve_x = 50; drill.sleeve_x <= label_limit; drill.sleeve_x += 50) {
        drill.label_value = to_int16(round_even(std::floor(double(drill.sleeve_x - 50)) / 10));
                                                                                end_stmt(603);
        make_label_text();                                                      end_stmt(604);
        if (cond(605, label_length() == 1)) {
            drill.digit = label_digit_at(1);                                    end_stmt(606);
            place_digit(drill.sleeve_x - 8, drill.tick_length * 2 + 2);         end_stmt(607);
        }
        if (cond(608, label_length() == 2)) {
            float count = float(label_length());
            // Centres the pair about its tick: at sleeve_x 150 with digit_w 10, the digits start
            // at 136 and 147, and the tick stands at 149.
            for (drill.item = 1; drill.item <= count; drill.item += 1) {
                drill.digit = label_digit_at(drill.item);                       end_stmt(609);
                place_digit(drill.sleeve_x - 35 + float(drill.digit_w + 1) * drill.item +
                                float(label_length() * drill.digit_w) / 2,
                            drill.tick_length * 2 + 2);                         end_stmt(610);
            }
        }
    }

    // Datum line.
    box(drill.tick_shift + drill.thimble_x - drill.sleeve_length + 1, 1,
        drill.thimble_x + drill.tick_shift, -1, 15);                            end_stmt(611);

    // Millimetre and half-millimetre ticks.
    float tick_limit = drill.thimble_x - 1;
    // The limit keeps the last reached mark visible: draw_micrometer_at puts 12,00 at thimble_x
    // 171, so the limit is 170, exactly the item of the 12 mm tick.
    for (drill.item = 50; drill.item <= tick_limit; drill.item += 10) {
        float x = drill.item + drill.tick_shift;
        if (cond(612, round_to_int(drill.item) % 50 != 0)) {
            line(x, 2, x, drill.tick_length, 15);                               end_stmt(613);
        } else {
            line(x, drill.tick_length * 2, x, 2, 15);                           end_stmt(614);
        }
        // The half tick appears once the thimble has moved past it. For 12,34 thimble_x is 174,
        // which is not above 170 - 1 + 5 = 174, so it stays hidden; for 12,84 it is 179 and the
        // tick is drawn.
        if (cond(615, drill.thimble_x > drill.item + drill.tick_shift + 5)) {
            line(x + 5, -drill.tick_length, x + 5, -2, 15);                     end_stmt(616);
        }
    }

    // The thimble's area is cleared, then its outline drawn.
    box(drill.thimble_x, -drill.thimble_radius, 640, drill.thimble_radius, 0);  end_stmt(617);
    box(drill.thimble_x, drill.sleeve_radius, drill.thimble_x + 1, -drill.sleeve_radius,
        drill.outline_colour);                                                  end_stmt(618);
    line(drill.thimble_x, drill.sleeve_radius, drill.body_x, drill.thimble_radius,
         drill.outline_colour);                                                 end_stmt(619);
    // From here to the far bevel each figure continues from the end of the one before, starting at
    // the lower corner of the body that the line above has just reached. The same chain is
    // repeated for the upper edge.
    relative_box(0, 0, drill.thimble_length, 1, drill.outline_colour);          end_stmt(620);
    relative_line(0, 0, drill.bevel_length, drill.sleeve_radius - drill.thimble_radius,
                  drill.outline_colour);                                        end_stmt(621);
    relative_box(0, 0, 1, -2 * drill.sleeve_radius, drill.outline_colour);      end_stmt(622);
    box(drill.body_x, drill.thimble_radius, drill.body_x - 2, -drill.thimble_radius,
        drill.outline_colour);                                                  end_stmt(623);
    box(drill.thimble_length + drill.body_x, drill.thimble_radius,
        drill.thimble_length + drill.body_x - 1, -drill.thimble_radius, drill.outline_colour);
                                                                                end_stmt(624);
    line(drill.thimble_x, -drill.sleeve_radius, drill.body_x, -drill.thimble_radius,
         drill.outline_colour);                                                 end_stmt(625);
    relative_box(0, 0, drill.thimble_length, -1, drill.outline_colour);         end_stmt(626);
    // The + 1 makes up for the box before it, which ended one unit higher: with the default radii,
    // -96 + 16 comes to -80, the sleeve's radius.
    relative_line(0, 0, drill.bevel_length, drill.thimble_radius - drill.sleeve_radius + 1,
                  drill.outline_colour);                                        end_stmt(627);

    // Ruled band, combined with what is below it.
    put_block(drill.band_offset + drill.thimble_x, -drill.thimble_radius - 5,
              int16_array_view(drill.band_image, 0), PUT_DEFAULT_XOR, 0, 0);    end_stmt(628);

    // Bevel lines.
    for (drill.angle_step = -12; drill.angle_step <= 12; drill.angle_step += 1) {
        float angle = drill.angle_step * (drill.pi_value / 25);
        uint8_t* element = array_element(drill.bevel_angle, round_to_int(drill.angle_step),
                                         sizeof(float));
        if (element) {
            *reinterpret_cast<float*>(element) = angle;
        }
        end_stmt(629);
        // Without an element the sine counts as 0, and the line runs along the axis instead of
        // being read through a null pointer.
        double s = element ? std::sin(double(*reinterpret_cast<float*>(element))) : 0.0;
        drill.inner_y = float(s * drill.sleeve_radius);                         end_stmt(630);
        drill.outer_y = float(s * drill.thimble_radius);                        end_stmt(631);
        line(drill.thimble_x, drill.inner_y, drill.body_x, drill.outer_y, drill.scale_colour);
                                                                                end_stmt(632);
    }

    // One turn of the thimble is half a millimetre, so 84 hundredths stand at 34 on the thimble;
    // the other 50 are shown by the half tick on the sleeve.
    drill.thimble_position = float(round_to_int(drill.setting_hundredths) % 50);
                                                                                end_stmt(633);

    // Marks: a first pass, an erase pass (front and back), the number column cleared, and
    // the second pass, whose result is what stays on the page.
    draw_thimble_marks(drill.digit_w + 1, 640);
    // There is no cosine test here, so heights of back marks are blanked as well; the front marks
    // come back in the second pass.
    for (drill.choice = 0; drill.choice <= 50; drill.choice += 5) {
        compute_mark(660);
        if (cond(662, drill.thimble_radius - 1 > std::fabs(drill.outer_y))) {
            line(drill.bevel_length + drill.thimble_x + 15, drill.outer_y,
                 drill.thimble_x + drill.bevel_length, drill.outer_y, 0);       end_stmt(663);
        }
    }
    // The second pass sets digits 12 units apart instead of 11 (digit_w 10), so its cells don't
    // cover the first pass exactly and remains would show without this box. Four digit widths are
    // enough: the first pass ends about 32 units in.
    float column_x = drill.bevel_length + drill.thimble_x + 15;
    box(column_x, drill.thimble_radius - 1, column_x + 4 * float(drill.digit_w),
        1 - drill.thimble_radius, 0);                                           end_stmt(664);
    draw_thimble_marks(drill.digit_w + 2, 670);
}

// Reads thimble_x and body_x as they stand, so it belongs after the drawing it describes. The
// heights are those of the ruled band, 5 units beyond the radius.
void name_thimble_for_turning() {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    page_pixel_of_point(drill.thimble_x, -drill.thimble_radius - 5, left, top);
    // The right edge adds the far bevel and its closing edge to the body: with thimble_x 179 and
    // the default lengths, body_x is 199 and the area ends at 520.
    page_pixel_of_point(drill.body_x + drill.thimble_length + drill.bevel_length + 1,
                        drill.thimble_radius + 5, right, bottom);
    show_thimble_area(left, top, right, bottom);
}
