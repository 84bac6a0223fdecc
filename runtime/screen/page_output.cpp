/*
 * Defines the single printer_output table that the printer layer fills in.
 */
#include "runtime/screen/page_output.h"

printer_output_table printer_output;
