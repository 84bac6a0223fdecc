// Process entry: start-up builds the runtime's state, opens the window and starts the
// three worker threads (program, timer, display). The only runtime layer that knows all
// the others.
#pragma once

#include "runtime/process/launch_record.h"

int runtime_main(int argc, char** argv);

// Steps 1-17 of start-up, also used by tests to build the same runtime state without
// threads or a window: every record but `launch` reset (the program set its part before
// start-up), then built.
void build_runtime_state(int argc, char** argv);
