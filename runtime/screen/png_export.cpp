#include "runtime/screen/png_export.h"

bool write_page_png(const image_record*, const char*) {
    return false;
}
bool write_rgba_png(const uint32_t*, int, int, const char*) {
    return false;
}
