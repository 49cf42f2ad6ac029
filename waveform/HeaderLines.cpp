/*
 * Cuts file lines into cells and finds how many of a file's first lines come before its data. A
 * line holding a tab is cut at tabs whatever the reading. A data line has only empty or numeric
 * cells, and a single decimal comma may stand in for a point. HeaderLineCount looks at no more
 * than kHeaderLinesLooked lines and stops at the first data line.
 */
#include "waveform/HeaderLines.h"

#include "waveform/NumberText.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace waveform {

namespace {

// A tab anywhere wins, so a tab-separated line is cut at tabs even under a Commas reading.
char Separator(std::string_view line, CellReading reading) {
    if (line.find('\t') != std::string_view::npos) return '\t';
    switch (reading) {
    case CellReading::Commas:
        return ',';
    case CellReading::Semicolons:
    case CellReading::SemicolonsDecimalCommas:
        return ';';
    case CellReading::Tabs:
    case CellReading::TabsDecimalCommas:
        break;
    }
    return '\t';
}

} // namespace

std::vector<std::string_view> LineCells(std::string_view line, CellReading reading) {
    const char separator = Separator(line, reading);
    std::vector<std::string_view> cells;
    std::size_t pos = 0;
    while (true) {
        const std::size_t end = line.find(separator, pos);
        // An empty line gives one empty cell, and a trailing separator gives a trailing empty
        // cell.
        cells.push_back(line.substr(pos, end == std::string_view::npos ? line.npos : end - pos));
        if (end == std::string_view::npos) return cells;
        pos = end + 1;
    }
}

std::string_view BareCell(std::string_view cell) {
    const auto trim = [&] {
        const std::size_t first = cell.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) return std::string_view();
        return cell.substr(first, cell.find_last_not_of(" \t\r") - first + 1);
    };
    cell = trim();
    // One pair of quotes is stripped and the inside trimmed again, so a quoted, space-padded 5
    // gives 5; a lone quote mark stays.
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
        cell = cell.substr(1, cell.size() - 2);
        cell = trim();
    }
    return cell;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<double> HeaderNumber(std::string_view cell) {
    double v = 0;
    if (ValFloat(cell).errorPos == 0 && CellToDouble(cell, v)) return v;
    // Only a single comma is taken as a decimal comma: 1,5 reads as 1.5, while 1,000,5 gives
    // nothing.
    if (std::count(cell.begin(), cell.end(), ',') != 1) return std::nullopt;
    std::string point(cell);
    std::replace(point.begin(), point.end(), ',', '.');
    if (ValFloat(point).errorPos == 0 && CellToDouble(point, v)) return v;
    return std::nullopt;
}

bool LooksNumeric(std::string_view cell) {
    if (ValFloat(cell).errorPos == 0) return true;
    std::string point(cell);
    std::replace(point.begin(), point.end(), ',', '.');
    return std::count(cell.begin(), cell.end(), ',') == 1 && ValFloat(point).errorPos == 0;
}

bool IsDataLine(const std::vector<std::string_view>& cells) {
    bool number = false;
    for (std::string_view cell : cells) {
        // Empty cells are skipped, so a line of only empty cells is not data.
        if (cell.empty()) continue;
        if (!LooksNumeric(cell)) return false;
        number = true;
    }
    return number;
}

std::size_t HeaderLineCount(const FileText& file) {
    const std::size_t n = std::min(file.lineCount(), kHeaderLinesLooked);
    std::string scratch;
    for (std::size_t i = 0; i < n; ++i)
        if (IsDataLine(LineCells(file.line(i, scratch), file.reading()))) return i;
    return n;
}

} // namespace waveform
