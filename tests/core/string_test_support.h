// Helpers shared by the string tests: reading and writing characters, and a fixture that
// releases every temporary a test leaves behind.
#pragma once

#include "runtime/core/rt_string.h"
#include "tests/support/runtime_fixture.h"

#include <cstring>
#include <string>

inline std::string text_of(const rt_string* s) {
    return std::string(reinterpret_cast<const char*>(s->data), static_cast<size_t>(s->length));
}

// A pool string holding `text` (temporary or permanent).
inline rt_string* pool_string(const std::string& text, bool temporary) {
    rt_string* s = str_new(static_cast<int32_t>(text.size()), temporary);
    if (!text.empty()) std::memcpy(s->data, text.data(), text.size());
    return s;
}

inline rt_string* literal(const char* text) {
    return str_from_cstr(text);
}

class string_test : public runtime_test {
  protected:
    void SetUp() override {
        runtime_test::SetUp();
        mark = temporaries_mark();
    }
    void TearDown() override { free_temporaries_above(mark); }
    uint32_t mark = 1;
};
