// UTF-8, the text of files, window titles and the command line, for every backend and the
// runtime: one encoder, one strict decoder, and Latin-1 (the message boxes' single-byte
// texts) to UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One Unicode character appended to `out` as UTF-8.
void append_utf8(std::string& out, uint32_t character);

// The character at `at` in UTF-8 `text`, moving `at` past it. A byte that starts no valid
// character (a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate, a value past U+10FFFF) is U+FFFD, and `at` moves past that one byte only.
uint32_t next_utf8_character(const std::string& text, size_t& at);

// Each byte of a zero-ended Latin-1 text as its character (null: "").
std::string latin1_to_utf8(const char* text);
