#pragma once
// How a text without any tab is made tab-separated.
#include <string>
#include <string_view>

namespace waveform::detail {

// Makes a text tab-separated, in place (the text of a large table must not
// exist twice). A text that holds a tab before any NUL stays as it is and
// gives false. Any other ends at its first NUL, and then:
// - the semicolon rule, for cells separated by ';' with a decimal comma
//   ("0,05;0,35"): the text holds a ';' and a comma, every comma stands between
//   two digits, and every line with a comma holds a ';'. Each ';' becomes a tab
//   and each ',' a '.'.
// - else the comma rule: every comma becomes a tab. So every table the comma
//   rule reads well reads the same.
bool ApplyCellRule(std::string& text);

} // namespace waveform::detail
