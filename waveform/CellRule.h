#pragma once
// How a text is cut into cells: tabs, or one of the rules that make a text
// tab-separated.
#include <cstddef>
#include <string>
#include <string_view>

namespace waveform {

// Which rule read the text's cells.
enum class CellReading {
    Tabs,                    // tab-separated, '.' the decimal point
    Commas,                  // no tab: every comma became a tab
    SemicolonsDecimalCommas, // "0,05;0,35"
    Semicolons,              // "0.05;0.35"
    TabsDecimalCommas,       // "0,05\t0,35"
};

// What the user is told about a reading other than tabs or commas; empty for those.
std::string CellReadingNote(CellReading reading);

namespace detail {

// Makes text[from, end) tab-separated, in place (the text of a large table
// must not exist twice); the bytes before `from` are left alone. Each rule
// other than the first two applies only where they cannot read the text:
// - a text that holds a tab before any NUL is tab-separated; when it holds a
//   comma, every comma stands between two digits, no '.' touches a digit and
//   no ';' is in the text,
//   each ',' becomes a '.' (tabs with decimal commas).
// - any other ends at its first NUL, and then:
//   - the semicolon rule, for cells separated by ';' with a decimal comma
//     ("0,05;0,35"): the text holds a ';' and a comma, every comma stands
//     between two digits, and every line with a comma holds a ';'. Each ';'
//     becomes a tab and each ',' a '.'.
//   - ';' with decimal points: no comma at all and a ';' on every line that
//     is not empty. Each ';' becomes a tab.
//   - else the comma rule: every comma becomes a tab. So every table the comma
//     rule reads well reads the same.
CellReading ApplyCellRule(std::string& text, std::size_t from = 0);

} // namespace detail
} // namespace waveform
