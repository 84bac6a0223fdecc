/*
 * Defines the one shared screen record and puts it back to its start values. reset_screen empties
 * the image table and clears the slots and page pointers together, so that no selector refers into
 * an emptied table.
 */
#include "runtime/screen/screen_state.h"

screen_record screen;

void reset_screen() {
    screen.image_table.clear();
    screen.image_slots_used = 0;
    screen.image_free_list.clear();
    screen.page_table.clear();
    screen.write_page_slot = screen.read_page_slot = screen.display_page_slot = 0;
    screen.write_page = nullptr;
    screen.read_page = nullptr;
    screen.display_page = nullptr;
    screen.blink_enabled = 1;
    screen.screen_untouched = 0;
    screen.text_size_pending = text_size_request{};
    screen.printer_output = printer_output_table{};
    screen.block_row_values.clear();
    screen.last_active_page = 0;
    screen.page_zero_adopted = 0;
    screen.control_codes_drawn = 0;
}
