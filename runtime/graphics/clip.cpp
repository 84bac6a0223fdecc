// Clipping of a pixel segment against the view rectangle.
#include "runtime/graphics/lines.h"

clip_result clip_segment(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return clip_result{};
}
