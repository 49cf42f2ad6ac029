/*
 * Parses a board range name by reducing it to one plain spelling and looking that up among fixed
 * spellings of the four range indices.
 */
#include "waveform/BoardRange.h"

#include <string>

namespace waveform {

namespace {

// Drops spaces, turns both encodings of ± and "+/-" into "+-", lowercases ASCII letters and
// removes one trailing v, so " ±10 V" becomes "+-10".
std::string Simplify(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') continue;
        if (text.substr(i, 2) == "\u00b1") { // '±' in UTF-8
            out += "+-";
            ++i;
        } else if (c == '\xb1') { // '±' in Latin-1
            out += "+-";
        } else if (text.substr(i, 3) == "+/-") {
            out += "+-";
            i += 2;
        } else {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    if (!out.empty() && out.back() == 'v') out.pop_back();
    return out;
}

struct Spelling {
    std::string_view text;
    int range;
};

constexpr Spelling kSpellings[] = {
    {"0-5", 0},  {"0..5", 0},  {"5", 0},  {"+-5", 1},  {"-5..5", 1},   {"-5-5", 1},
    {"0-10", 2}, {"0..10", 2}, {"10", 2}, {"+-10", 3}, {"-10..10", 3}, {"-10-10", 3},
};

} // namespace

std::optional<int> ParseRangeName(std::string_view text) {
    const std::string simple = Simplify(text);
    for (const Spelling& s : kSpellings)
        if (simple == s.text) return s.range;
    // Text that matches no spelling gives no range.
    return std::nullopt;
}

} // namespace waveform
