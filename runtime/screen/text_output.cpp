/*
 * Gives the text-output entry points empty bodies: calls return without touching the page, and
 * tab_string yields a null pointer.
 */
#include "runtime/screen/text_output.h"

void print_string(rt_string*, int32_t) {}
void print_wrap_check(rt_string*) {}
void print_next_zone() {}
rt_string* tab_string(int32_t) { return nullptr; }
void print_newline() {}
void locate_cursor(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) {}
void clear_screen(int32_t, uint32_t, uint32_t) {}
void set_text_viewport(int32_t, int32_t, int32_t) {}
