// Shared between the printer page and its flushes.
#pragma once

struct image_record;

// The printer page's image, or null when there is none (not made yet, or it failed).
image_record* printer_page_record();
