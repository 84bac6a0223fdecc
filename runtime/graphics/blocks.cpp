// Capture of image blocks into program arrays and their placement on the write page.
#include "runtime/graphics/blocks.h"

#include "runtime/errors/errors.h"
#include "runtime/screen/image.h"

void get_block(float, float, float, float, array_view_record*, uint32_t, uint32_t) {}

void put_block(float, float, array_view_record*, int32_t, uint32_t, uint32_t) {}
