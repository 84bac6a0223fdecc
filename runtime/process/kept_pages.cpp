/*
 * Turns a printed page into a PNG file queued for the data folder. The stem is built at once, from
 * the send time and the owner's cleaned name, while the costly encoding waits for the data thread.
 * Pages reach this code only after start_keeping_printed_pages has registered the keeper with the
 * printer.
 */
#include "runtime/process/kept_pages.h"

#include "platform/png_encoder.h"
#include "platform/utf8.h"
#include "runtime/process/data_folder.h"

#include <array>
#include <cctype>
#include <cstdint>

namespace {

constexpr size_t LONGEST_SAFE_NAME = 40;

// Letters of U+00C0..U+00FF without their accents; "" for the two signs among them.
constexpr std::array<const char*, 64> latin1_letters = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",
};

// What a character becomes in a file name: itself, its letters, or "" (a separator).
std::string file_name_letters(uint32_t character) {
    // The range test comes first because isalnum is defined only for unsigned char values and EOF.
    if (character < 0x80 && (std::isalnum(int(character)) || character == '-' || character == '_'))
        return std::string(1, char(character));
    if (character >= 0xC0 && character <= 0xFF) return latin1_letters[character - 0xC0];
    if (character == 0x0192) return "f"; // the florin sign of code page 437
    return "";
}

bool is_device_name(const std::string& name) {
    std::string upper;
    for (char c : name)
        upper += char(std::toupper(uint8_t(c)));
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
    return upper.size() == 4 && (upper.rfind("COM", 0) == 0 || upper.rfind("LPT", 0) == 0) &&
           std::isdigit(uint8_t(upper[3]));
}

void trim_separators(std::string& name) {
    while (!name.empty() && (name.back() == '_' || name.back() == '-'))
        name.pop_back();
    size_t first = 0;
    while (first < name.size() && (name[first] == '_' || name[first] == '-'))
        ++first;
    name.erase(0, first);
}

} // namespace

std::string safe_file_name(const std::string& name) {
    std::string safe;
    size_t at = 0;
    while (at < name.size()) {
        const std::string letters = file_name_letters(next_utf8_character(name, at));
        // A separator at the start or after another '_' is dropped: " Rossi, M" becomes "Rossi_M".
        if (letters.empty() || letters == "_") {
            if (!safe.empty() && safe.back() != '_') safe += '_';
        } else {
            safe += letters;
        }
    }
    trim_separators(safe);
    if (safe.size() > LONGEST_SAFE_NAME) {
        // Only ASCII is left by now, so the cut cannot split a character, but it can leave a
        // separator at the end; hence the second trim.
        safe.resize(LONGEST_SAFE_NAME);
        trim_separators(safe);
    }
    // Must follow the trimming, which would take this '_' off again: "con" ends as "con_".
    if (is_device_name(safe)) safe += '_';
    return safe;
}

std::string kept_page_stem(const local_date_time& when, const std::string& owner) {
    std::string stem = date_text(when) + "_" + time_text(when);
    // The colons of time_text are not allowed in Windows file names.
    for (char& c : stem)
        if (c == ':') c = '-';
    const std::string name = safe_file_name(owner);
    return name.empty() ? stem : stem + "_" + name;
}

void keep_printed_page(std::shared_ptr<const queued_page> page) {
    const std::string stem = kept_page_stem(local_date_time_of(page->sent_at), page->owner);
    // The captured shared_ptr keeps the page's pixels alive until the data thread has encoded
    // them.
    write_new_data_file(KEPT_PAGES_FOLDER, stem, ".png", [page] {
        return encode_png(page->words.data(), page->width, page->height);
    });
}

void start_keeping_printed_pages() {
    set_printed_page_keeper(keep_printed_page);
}
