#pragma once
// What a recording's header says of each column: its name (from the name
// row) and its unit (from a units row, "(V)", or a unit word under the name).
#include "waveform/FileText.h"

#include <cstddef>
#include <string>
#include <vector>

namespace waveform {

struct ColumnHeading {
    std::string name; // "Kanal A"; empty: none
    std::string unit; // "V"; empty: none
};

// For the file columns 0 .. columns-1. The header is the lines above the
// file's first data line; a line of one cell ("Step Information: ...") names
// no column of a wider table. For each column, looking upwards from the
// data: the first unit cell gives the unit, the first other cell the name.
std::vector<ColumnHeading> ColumnHeadings(const FileText& text, std::size_t columns);

// "Kanal A (V)", "Kanal A", "(V)", or empty.
std::string HeadingText(const ColumnHeading& heading);

} // namespace waveform
