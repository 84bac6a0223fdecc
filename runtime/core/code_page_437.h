// Code page 437, the character set of the program's pages and strings, against Unicode:
// what the keyboard types is stored as 437 codes, and what the program writes to files
// outside (a name in the class results file) goes out as UTF-8.
#pragma once

#include "platform/utf8.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The Unicode character of a 437 code as the pages draw it: the graphic characters for
// the control codes 1-31 and 127 (a smiling face for 1, a house for 127), a space for 0.
uint32_t cp437_to_unicode(uint8_t code);

// The 437 code of a Unicode character 128 or above; 0 when 437 lacks it.
uint8_t cp437_from_unicode(uint32_t character);

// 437 bytes as UTF-8, each byte by cp437_to_unicode: never a control character.
std::string cp437_to_utf8(const uint8_t* bytes, size_t length);
