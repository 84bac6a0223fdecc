/*
 * Holds the shared font and palette tables and empties them by assigning a fresh record.
 */
#include "runtime/screen/screen_tables.h"

screen_tables_record screen_tables;

void reset_screen_tables() {
    screen_tables = screen_tables_record{};
}
