// Runtime error numbers and their texts.
#include "runtime/errors/errors.h"

namespace {

// Turns a runtime error number into the text that build_error_dialog puts under the line number.
// The numbers and texts sit in a constant table that error_message_text walks from the top, and a
// number without an entry gets a general text instead of a failure. Nothing here changes at run
// time, so the lookup needs no setup and no locking. error_number stands apart from the table and
// reads no state.
struct error_text {
    uint32_t number;
    const char* text;
};

// The numbers have gaps, so a number is not an index into this array. Lookup does not depend on
// the ascending order, but if a number were entered twice only the first text would ever be found.
// Entries 300 to 315 match the range that build_error_dialog treats as critical, so their texts
// are shown without the "Continue?" question.
constexpr error_text error_texts[] = {
    {0, "No error"},
    {1, "NEXT without FOR"},
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {8, "Label not defined"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {12, "Illegal in direct mode"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {17, "Cannot continue"},
    {18, "Function not defined"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {26, "FOR without NEXT"},
    {27, "Out of paper"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {33, "Duplicate label"},
    {35, "Subprogram not defined"},
    {37, "Argument-count mismatch"},
    {38, "Array not defined"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {258, "Invalid handle"},
    {300, "Memory region out of range"},
    {301, "Invalid size"},
    {302, "Source memory region out of range"},
    {303, "Destination memory region out of range"},
    {304, "Source and destination memory regions out of range"},
    {305, "Source memory has been freed"},
    {306, "Destination memory has been freed"},
    {307, "Memory already freed"},
    {308, "Memory has been freed"},
    {309, "Memory not initialized"},
    {310, "Source memory not initialized"},
    {311, "Destination memory not initialized"},
    {312, "Source and destination memory not initialized"},
    {313, "Source and destination memory have been freed"},
    {314, "_ASSERT failed"},
    {315, "_ASSERT failed (check console for description)"},
};

} // namespace

// The result is never null and points to a string literal, so callers may keep it and must not
// free it. For example, 76 gives "Path not found", while 77 matches no entry and falls through to
// the last line.
const char* error_message_text(uint32_t n) {
    for (const error_text& entry : error_texts)
        if (entry.number == n) return entry.text;
    // Reached for each number in a gap or past the end of the table.
    return "Unprintable error";
}

int error_number() {
    return 0;
}
