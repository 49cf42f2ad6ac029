/*
 * Implements three byte-string helpers: a 1-based character search, a character replacement on a
 * copy, and a split whose cells are views into the input text.
 */
#include "waveform/TextRoutines.h"

#include <algorithm>

namespace waveform {

std::size_t NextCharPos(char c, std::string_view text, std::size_t start) {
    if (start == 0 || start > text.size()) return 0;
    // The 1-based start becomes 0-based for find, and the hit becomes 1-based again: a tab at
    // index 1 of "a\tb", searched from start 1, gives 2.
    const std::size_t at = text.find(c, start - 1);
    return at == std::string_view::npos ? 0 : at + 1;
}

std::string ReplaceChar(std::string_view text, char from, char to) {
    std::string copy(text);
    std::replace(copy.begin(), copy.end(), from, to);
    return copy;
}

std::vector<std::string_view> SplitLine(std::string_view text, char delimiter) {
    std::vector<std::string_view> cells;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t at = text.find(delimiter, begin);
        if (at == std::string_view::npos) break;
        cells.push_back(text.substr(begin, at - begin));
        begin = at + 1;
    }
    cells.push_back(text.substr(begin));
    return cells;
}

} // namespace waveform
