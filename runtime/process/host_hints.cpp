/*
 * Forwards two hints unchanged to the platform; for a departure, requests the waiting page before
 * reading whether one is pending.
 */
#include "runtime/process/host_hints.h"

#include "platform/platform.h"
#include "runtime/printer/printer.h"

void tell_host_unsaved_work(bool unsaved) {
    platform_set_unsaved_work(unsaved);
}

void tell_host_text_wanted(bool wanted) {
    platform_set_text_wanted(wanted);
}

bool host_leaving() {
    request_printer_page_now();
    return printer.printer_page_pending.load() != 0;
}
