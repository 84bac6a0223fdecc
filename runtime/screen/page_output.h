// Text bound for the printer passes through the screen's text output; the printer layer
// fills this table in at start-up so that its column and page rules apply while a printer
// print statement writes (the table is screen.printer_output, see screen_state.h). The
// screen layer never calls the printer otherwise.
#pragma once

#include "runtime/screen/screen_state.h"

// True while the printer's rules apply to the text being printed.
inline bool printer_rules_apply() {
    return screen.printer_output.rules_apply != nullptr && screen.printer_output.rules_apply();
}
