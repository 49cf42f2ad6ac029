/*
 * Converts between column lists typed as text from 1 ("2,3", "2-") and ColumnSpan vectors counted
 * from 0, and edits such lists by removing or restoring one file column. Spans keep play order.
 * Joined merges neighbours that continue each other. An empty list stands for every column:
 * ColumnsWithout expands it before cutting, and ColumnsWith collapses back to it.
 */
#include "waveform/ReadChoice.h"

#include <algorithm>
#include <charconv>

namespace waveform {

namespace {

std::optional<std::size_t> ColumnNumber(std::string_view text) {
    std::size_t n = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, n);
    // For an unsigned target, from_chars takes no sign or spaces, so "+2" and " 2" fail. ptr !=
    // end rejects trailing text such as "2x". The result is 0-based: "1" gives 0.
    if (text.empty() || ec != std::errc() || ptr != end || n < 1 || n > 1000000)
        return std::nullopt;
    return n - 1;
}

} // namespace

std::optional<std::vector<ColumnSpan>> ParseColumnList(std::string_view text, std::string& error) {
    std::vector<ColumnSpan> spans;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = text.find(',', at);
        const std::string_view item =
            text.substr(at, comma == std::string_view::npos ? text.npos : comma - at);
        const std::size_t dash = item.find('-');
        std::optional<std::size_t> first = ColumnNumber(item.substr(0, dash));
        std::optional<std::size_t> last = first;
        if (dash != std::string_view::npos)
            last = dash + 1 == item.size() ? std::optional<std::size_t>(ColumnSpan::kOpenEnd)
                                           : ColumnNumber(item.substr(dash + 1));
        // A reversed range such as "3-1" is refused, while items out of order such as "3,1" are
        // kept in that order as play order.
        if (!first || !last || *last < *first) {
            error = "'" + std::string(item) +
                    "' is no column: give numbers from 1 as the file counts them, such as "
                    "2,3 or 2- or 3,1";
            return std::nullopt;
        }
        spans.push_back({*first, *last});
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return spans;
}

std::string ColumnListText(const std::vector<ColumnSpan>& columns) {
    std::string text;
    for (const ColumnSpan& s : columns) {
        if (!text.empty()) text += ',';
        // Numbers are written back from 1, and a one-column span prints as a single number:
        // {1,1},{3,kOpenEnd} gives "2,4-".
        text += std::to_string(s.first + 1);
        if (s.last == ColumnSpan::kOpenEnd)
            text += '-';
        else if (s.last != s.first)
            text += '-' + std::to_string(s.last + 1);
    }
    return text;
}

namespace {

// Joins neighbours that continue each other ("1,2-" reads as "1-").
std::vector<ColumnSpan> Joined(const std::vector<ColumnSpan>& spans) {
    std::vector<ColumnSpan> out;
    for (const ColumnSpan& s : spans) {
        // An open span is never extended, because kOpenEnd + 1 wraps to 0 and would wrongly match
        // a span starting at column 0. For example, {0,0},{1,kOpenEnd} joins to {0,kOpenEnd}.
        if (!out.empty() && out.back().last != ColumnSpan::kOpenEnd &&
            out.back().last + 1 == s.first)
            out.back().last = s.last;
        else
            out.push_back(s);
    }
    return out;
}

bool Holds(const ColumnSpan& s, std::size_t col) {
    return s.first <= col && col <= s.last;
}

} // namespace

std::vector<ColumnSpan> ColumnsWithout(const std::vector<ColumnSpan>& columns, std::size_t col) {
    const std::vector<ColumnSpan> all{{0, ColumnSpan::kOpenEnd}};
    std::vector<ColumnSpan> out;
    for (const ColumnSpan& s : columns.empty() ? all : columns) {
        if (!Holds(s, col)) {
            out.push_back(s);
            continue;
        }
        // The span holding col splits around it: removing 2 from {0,kOpenEnd} leaves
        // {0,1},{3,kOpenEnd}.
        if (s.first < col) out.push_back({s.first, col - 1});
        if (s.last > col) out.push_back({col + 1, s.last});
    }
    // Nothing left means col was the only chosen column, so the input comes back unchanged.
    return out.empty() ? columns : Joined(out);
}

std::vector<ColumnSpan> ColumnsWith(const std::vector<ColumnSpan>& columns, std::size_t col) {
    // An empty list already holds every column, and a column already present is not added twice.
    if (columns.empty() || std::any_of(columns.begin(), columns.end(),
                                       [&](const ColumnSpan& s) { return Holds(s, col); }))
        return columns;
    std::vector<ColumnSpan> out = columns;
    // col goes before the first span starting to its right, or at the end. Restoring 1 into
    // {0,0},{2,kOpenEnd} joins to {0,kOpenEnd}, which collapses to the empty list.
    const auto right =
        std::find_if(out.begin(), out.end(), [&](const ColumnSpan& s) { return s.first > col; });
    out.insert(right, ColumnSpan{col, col});
    out = Joined(out);
    if (out.size() == 1 && out[0] == ColumnSpan{0, ColumnSpan::kOpenEnd}) return {};
    return out;
}

} // namespace waveform
