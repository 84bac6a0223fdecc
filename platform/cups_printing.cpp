/*
 * Answers every print request with false, without reading the page.
 */
#include "platform/desktop_services.h"

bool cups_print_page(const print_page_request& page) {
    (void)page;
    return false;
}
