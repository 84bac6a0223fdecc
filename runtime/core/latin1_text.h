// Message boxes take single-byte texts, shown as Latin-1 on every platform (Windows'
// Western code page agrees on the letters Italian uses); texts from outside the program (a
// folder's name, a system's reason) are UTF-8.
#pragma once

#include <string>

// UTF-8 as Latin-1: a character beyond Latin-1, or a byte that is not well-formed UTF-8,
// becomes '?'.
std::string utf8_to_latin1(const std::string& text);
