// The building blocks of the drill's program body.
//
// The body is straight-line code made of statements. Every statement is followed by
// end_stmt(n), n being the statement's number: the statement's temporaries are released
// and, when an event is pending (an error, a trapped key, a stop), the statement hook runs
// with that number, which is what the error dialog shows as the line. Errors never unwind
// the body: a failing operation only records its error and the next end_stmt reports it.
//
// Statement numbers are grouped by routine: 1xx start-up, 2xx title, 3xx name entry,
// 4xx count choice, 5xx ruled band, 6xx micrometer, 7xx readings, 8xx statistics,
// 9xx report, 10xx exit question.
#pragma once

#include "runtime/core/error_record.h"
#include "runtime/core/number_text.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/string_ops.h"
#include "runtime/display/key_buffer.h"
#include "runtime/errors/key_traps.h"
#include "runtime/printer/printer.h"
#include "runtime/process/key_wait.h"
#include "runtime/process/statement_hook.h"
#include "runtime/screen/text_output.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Temporaries at or above this mark are released after each statement.
extern uint32_t statement_mark;

inline void end_stmt(uint32_t line) {
    free_temporaries_above(statement_mark);
    after_statement(line);
}

// A condition is a statement of its own: when its evaluation raised an error, the branch
// is taken and the error is reported first.
inline bool cond(uint32_t line, bool value) {
    bool failed = error_is_pending();
    end_stmt(line);
    return failed || value;
}

// Nearest integer, halves to the even neighbour.
inline double round_even(double x) {
    return std::nearbyint(x);
}

// Stores a value into a 16-bit integer variable: rounded half to even, error 6 when it
// does not fit.
inline int16_t to_int16(double x) {
    double r = round_even(x);
    if (!(r >= -32768.0 && r <= 32767.0)) {
        raise_error(ERROR_OVERFLOW);
        return 0;
    }
    return static_cast<int16_t>(r);
}

inline rt_string* text(const char* s) {
    return str_literal(s, static_cast<int32_t>(std::strlen(s)));
}

// ---- Print lists ----
// Items: a literal text, a runtime string, an int16 (integer text form), a float
// (single-precision text form), tab{n}, and the two list endings: `stay` (the line is not
// ended) and `comma` (next print zone, the line is not ended).
struct tab {
    int32_t column = 1;
};
struct stay_on_line {};
struct next_zone {};
constexpr stay_on_line stay{};
constexpr next_zone comma{};

struct print_list_state {
    bool to_printer = false;
    bool line_open = false;
};

inline void print_item_text(print_list_state& list, rt_string* s) {
    if (!s) s = strings.empty_string; // an element read skipped because of an error
    if (list.to_printer) {
        printer_print_string(s, 0);
    } else {
        print_wrap_check(s);
        print_string(s, 0);
    }
}

inline rt_string* number_item(rt_string* number_text) {
    return str_concat(number_text, text(" "));
}

inline void print_item(print_list_state& list, const char* s) {
    print_item_text(list, text(s));
}
inline void print_item(print_list_state& list, rt_string* s) {
    print_item_text(list, s);
}
inline void print_item(print_list_state& list, int16_t v) {
    print_item_text(list, number_item(str_from_int(v)));
}
inline void print_item(print_list_state& list, float v) {
    print_item_text(list, number_item(str_from_single(v)));
}
inline void print_item(print_list_state& list, tab t) {
    print_item_text(list, tab_string(t.column));
}
inline void print_item(print_list_state& list, stay_on_line) {
    list.line_open = true;
}
inline void print_item(print_list_state& list, next_zone) {
    list.line_open = true;
    if (list.to_printer)
        printer_next_zone();
    else
        print_next_zone();
}

// One print statement on the screen.
template <typename... Items> void print(Items... items) {
    print_list_state list;
    (print_item(list, items), ...);
    if (!list.line_open) print_string(strings.empty_string, 1);
}

// One printer print statement.
template <typename... Items> void lprint(Items... items) {
    print_list_state list;
    list.to_printer = true;
    printer.printer_list_active = 1;
    (print_item(list, items), ...);
    if (!list.line_open) printer_print_string(strings.empty_string, 1);
    printer.printer_list_active = 0;
}

// ---- Keys ----
// Waits for one key and stores it in `into` (an extended key gives the character 0).
inline void wait_key(rt_string* into) {
    str_assign(into, input_chars(1, 0, 0));
}

// Upper-case comparison: lower-case letters act as upper-case ones.
inline bool key_is(rt_string* key, const char* upper) {
    return str_equal(str_upper(key), text(upper)) != 0;
}
// Exact comparison.
inline bool key_equals(rt_string* key, const char* s) {
    return str_equal(key, text(s)) != 0;
}
