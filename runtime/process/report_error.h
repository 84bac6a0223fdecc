// The error dialog of a runtime error.
#pragma once

// The error dialog of the pending error: Yes continues, No ends the program.
void report_error();
