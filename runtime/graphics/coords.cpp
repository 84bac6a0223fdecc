// The coordinate system shared by the graphics statements: the view and the window.
#include "runtime/graphics/lines.h"

#include "runtime/errors/errors.h"
#include "runtime/screen/image.h"

void set_window_coords(float, float, float, float, uint32_t) {}

void set_view(int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t) {}
