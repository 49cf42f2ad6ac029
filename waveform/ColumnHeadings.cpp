/*
 * Reads column names and units from the header lines above the data, walking them from the bottom
 * up so the line nearest the data is read first. UnitOf classes a cell as a unit, and IsName as a
 * name. Each cell fills the heading of its column only while that heading still lacks it.
 */
#include "waveform/ColumnHeadings.h"

#include "waveform/HeaderLines.h"
#include "waveform/TimeUnit.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace waveform {

namespace {

// The unit a cell holds alone: "(V)", "[mV]", "Volt", "ms"; empty when the
// cell is a name.
std::string_view UnitOf(std::string_view cell) {
    // A cell wrapped in round or square brackets, such as "(V)" or "[mV]", is a unit given by its
    // inside.
    if (cell.size() >= 2 && ((cell.front() == '(' && cell.back() == ')') ||
                             (cell.front() == '[' && cell.back() == ']')))
        return BareCell(cell.substr(1, cell.size() - 2));
    // A time-unit cell counts only when it holds no space, '/' or '_'. The list below matches in
    // any case, so "VOLT" counts.
    if (CellTimeUnit(cell) && cell.find_first_of(" /_") == std::string_view::npos) return cell;
    constexpr std::array kUnits{"V", "mV", "uV",  "\u00b5V", "volt",   "volts",
                                "A", "mA", "amp", "Hz",      "kHz",    "a.u.",
                                "%", "dB", "dBV", "degC",    "\u00b0C"};
    for (const char* unit : kUnits)
        if (SameIgnoringCase(cell, unit)) return cell;
    return {};
}

// A cell that names a column: text, or a channel's number ("1").
bool IsName(std::string_view cell) {
    if (cell.empty()) return false;
    // A numeric cell names a column only when it is all digits: "1" does, "0.5" does not.
    return !LooksNumeric(cell) ||
           std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::vector<ColumnHeading> ColumnHeadings(const FileText& text, std::size_t columns) {
    std::vector<ColumnHeading> headings(columns);
    std::string scratch;
    for (std::size_t line = HeaderLineCount(text); line-- > 0;) {
        const std::vector<std::string_view> cells =
            LineCells(text.line(line, scratch), text.reading());
        if (cells.size() < std::min<std::size_t>(columns, 2)) continue;
        for (std::size_t c = 0; c < columns && c < cells.size(); ++c) {
            const std::string_view cell = BareCell(cells[c]);
            ColumnHeading& h = headings[c];
            if (const std::string_view unit = UnitOf(cell); !unit.empty()) {
                // A unit found above a name is ignored, because going upwards the name has already
                // claimed the column.
                if (h.unit.empty() && h.name.empty()) h.unit = unit;
            } else if (h.name.empty() && IsName(cell)) {
                h.name = cell;
            }
        }
    }
    return headings;
}

std::string HeadingText(const ColumnHeading& heading) {
    if (heading.unit.empty()) return heading.name;
    if (heading.name.empty()) return "(" + heading.unit + ")";
    return heading.name + " (" + heading.unit + ")";
}

} // namespace waveform
