// The program body: start-up, the digit images, and the exercise loop.
#include "drill/drill.h"
#include "drill/drill_options.h"
#include "drill/drill_state.h"
#include "drill/statements.h"
#include "runtime/graphics/blocks.h"
#include "runtime/screen/screen_statements.h"

// Statements and their numbers are kept in two columns, so the formatter is off here.
// clang-format off

uint32_t statement_mark = 0;

namespace {

// Sets the screen mode and the layout values that depend on it. The mode 12 branch leaves both
// radii as drill_startup set them; the other branch replaces them, so those start values must be
// assigned before this call.
void select_display_configuration() {
    if (drill.display_mode == 12) {
        set_screen_mode(12, 0, 0, 0, 0, 1);                   end_stmt(120);
        set_text_size(0, 80, 60, 0, 0, 3);                    end_stmt(121);
        drill.digit_x = 7;                                    end_stmt(122);
        drill.digit_y = 0;                                    end_stmt(123);
        drill.digit_w = 8;                                    end_stmt(124);
        drill.digit_h = 8;                                    end_stmt(125);
        drill.prompt_row = 10;                                end_stmt(126);
        return;
    }
    drill.digit_x = 4;                                        end_stmt(130);
    drill.digit_y = 0;                                        end_stmt(131);
    drill.digit_w = 10;                                       end_stmt(132);
    drill.digit_h = 10;                                       end_stmt(133);
    drill.thimble_radius = 95;                                end_stmt(134);
    drill.sleeve_radius = 80;                                 end_stmt(135);
    set_screen_mode(9, 0, 0, 0, 0, 1);                        end_stmt(136);
    set_text_size(0, 80, 43, 0, 0, 3);                        end_stmt(137);
    // Other screens place their lines relative to this row, for example the typed reading at
    // prompt_row + 3, which is row 10 here and row 13 in mode 12.
    drill.prompt_row = 7;                                     end_stmt(138);
}

void create_image_arrays() {
    drill.digit_stride = to_int16(int32_t(drill.digit_w) * drill.digit_h);      end_stmt(140);
    // Room for eleven blocks, the ten digits and a blank one: 10 x 10 gives a stride of 100 and a
    // top of 1100.
    drill.digit_array_top = to_int16(int32_t(drill.digit_stride) * 11);        end_stmt(141);
    dimension_array(drill.digit_images, drill.digit_array_top, 2, false);       end_stmt(142);
    // The height is twice the radius plus a margin of 10, so radius 95 gives 210 times band_width.
    // The radius must be final by now.
    float band_top = (10 + drill.thimble_radius) * 2 * drill.band_width;
    dimension_array(drill.band_image, round_to_int(band_top), 2, false);        end_stmt(143);
}

} // namespace

// Prints each digit in the top left corner and copies it from the screen into its own image, so
// the screen mode, the block geometry and the array must all be ready. Whatever was on the screen
// is lost.
void capture_digit_images() {
    for (drill.digit = 0; drill.digit <= 9; drill.digit++) {
        locate_cursor(1, 1, 0, 0, 0, 3);                                        end_stmt(150);
        print(drill.digit);                                                     end_stmt(151);
        get_block(drill.digit_x, drill.digit_y, drill.digit_w, drill.digit_h,
                  digit_image_view(drill.digit), 0, 2);                         end_stmt(152);
    }
    // With the page cleared, the same rectangle holds no digit, and image 10 becomes the blank.
    clear_screen(0, 0, 0);                                                      end_stmt(153);
    locate_cursor(1, 1, 0, 0, 0, 3);                                            end_stmt(154);
    get_block(drill.digit_x, drill.digit_y, drill.digit_w, drill.digit_h,
              digit_image_view(10), 0, 2);                                      end_stmt(155);
    // The loop leaves the counter at 10.
    drill.digit = 0;                                                            end_stmt(156);
}

// The order of the last calls matters: the display configuration supplies the sizes for the
// arrays, and the arrays must exist before the digit images are stored in them.
void drill_startup() {
    statement_mark = temporaries_mark();
    create_drill_variables();
    drill.help = chosen_help_level();
    drill.exercise = chosen_exercise_kind();

    install_fpe_handler();                                    end_stmt(100);
    bind_key_trap(1, confirm_exit);                           end_stmt(101);
    set_key_trap(1, 1);                                       end_stmt(102);

    // Start values that do not depend on the display configuration.
    drill.sleeve_radius = 90;                                 end_stmt(110);
    drill.thimble_radius = 110;                               end_stmt(111);
    str_assign(drill.blank30, str_space(30));                 end_stmt(112);
    // Must be set before select_display_configuration, which branches on it; 9 selects the 80 x 43
    // text layout and the smaller radii.
    drill.display_mode = 9;                                   end_stmt(113);

    select_display_configuration();
    create_image_arrays();
    capture_digit_images();
    build_ruled_band();
}

// Start-up runs once, then exercises follow one another; the loop has no exit of its own.
// run_readings reads the reading count once at its start, so the choice comes first, and it resets
// the right and wrong counts, so the statistics must be shown before the next pass.
void run_drill() {
    drill_startup();
    for (;;) {
        title_screen();
        enter_student_name();
        choose_reading_count();
        run_readings();
        show_statistics();
    }
}
