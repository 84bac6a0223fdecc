// The desktop window has a keyboard and closes only when asked: the program's hints about
// unsaved work and wanted text change nothing there.
#include "platform/platform.h"

void platform_set_unsaved_work(bool) {}

void platform_set_text_wanted(bool) {}
