// A copy of every page sent to the printer, kept as a PNG file in `stampe` in the data
// folder whether or not a printer takes the page, named by when it was sent and whose it
// is: 2026-12-15_10-32-05_MARIO_ROSSI.png (-2, -3 ... after the name when it is taken).
// The copy is the page the printing service gets, pixel for pixel.
#pragma once

#include "runtime/printer/print_queue.h"
#include "runtime/process/local_time.h"

#include <memory>
#include <string>

// The folder of the copies, inside the data folder.
inline constexpr const char* KEPT_PAGES_FOLDER = "stampe";

// A name (UTF-8) reduced to what every file system takes: letters and digits without
// accents (È -> E, ß -> ss), '-' and '_'; any other run of characters becomes one '_',
// none at either end; at most 40 characters; a name a Windows device owns (CON, NUL,
// COM1 ...) gets a '_' after it. Empty when nothing is left.
std::string safe_file_name(const std::string& name);

// "2026-12-15_10-32-05_MARIO_ROSSI": the moment, then the owner's safe name if any.
std::string kept_page_stem(const local_date_time& when, const std::string& owner);

// The printer's page keeper: queues the page's file for the data thread.
void keep_printed_page(std::shared_ptr<const queued_page> page);

// Start-up: every page sent from now on is kept (in the data folder chosen).
void start_keeping_printed_pages();
