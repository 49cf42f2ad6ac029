#include "waveform/TableWarnings.h"

#include "waveform/BoardRange.h"
#include "waveform/ConversionMessage.h"
#include "waveform/NumberText.h"

#include <algorithm>
#include <cstdio>

namespace waveform {

namespace {

std::string Samples(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " sample" : " samples");
}

std::string Volts(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g V", v);
    return text;
}

// Whether any of the row's first `channels` cells holds text (so, having
// converted, a number).
bool RowHoldsNumber(const Table& table, std::size_t row, std::size_t channels) {
    bool any = false;
    table.forEachCell(row, channels, [&](std::size_t, std::string_view cell) {
        if (!cell.empty()) any = true;
    });
    return any;
}

// A row without a number repeats the code before it on every channel; only
// such scans need their text read.
bool ScanRepeats(const ScanBuffer& buffer, std::size_t row, int boardRange) {
    const std::size_t n = buffer.channels;
    const std::uint16_t before = row == 0 ? ZeroVoltCode(boardRange) : buffer.codes[row * n - 1];
    for (std::size_t ch = 0; ch < n; ++ch)
        if (buffer.codes[row * n + ch] != before) return false;
    return true;
}

std::string EmptyRowsWarning(const std::vector<std::size_t>& rows, std::size_t total) {
    constexpr std::size_t kNamed = 3;
    std::string text = total == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < rows.size() && i < kNamed; ++i) {
        if (i > 0) text += (i + 1 == total) ? " and " : ", ";
        text += std::to_string(rows[i] + 1);
    }
    if (total > kNamed) text += " and " + std::to_string(total - kNamed) + " more";
    text += total == 1 ? " holds no number: it plays as repeated codes"
                       : " hold no number: they play as repeated codes";
    return text;
}

struct Clipped {
    std::size_t below = 0, above = 0;
};

// Counts the cells outside their channel's range; a clipped code is 0 or
// 65535, so only those scans have their text read again.
std::vector<Clipped> CountClipped(const Table& table, const ConversionSettings& settings,
                                  const ScanBuffer& buffer) {
    const std::size_t n = buffer.channels;
    std::vector<Clipped> clipped(n);
    for (std::size_t row = 0; row < buffer.rows; ++row) {
        const std::uint16_t* scan = buffer.codes.data() + row * n;
        bool edge = false;
        for (std::size_t ch = 0; ch < n; ++ch)
            edge |= scan[ch] == 0 || scan[ch] == 65535;
        if (!edge) continue;
        table.forEachCell(row, n, [&](std::size_t ch, std::string_view cell) {
            if (cell.empty() || (scan[ch] != 0 && scan[ch] != 65535)) return;
            double v = 0;
            if (!CellToDouble(cell, v)) return;
            const int g = settings.channelRange(ch);
            if (v < RangeBottom(g)) ++clipped[ch].below;
            if (v > RangeTop(g)) ++clipped[ch].above;
        });
    }
    return clipped;
}

} // namespace

std::vector<std::string> TableWarnings(const Table& table, const ConversionSettings& settings,
                                       const ScanBuffer* buffer, const ConversionError* failure) {
    std::vector<std::string> warnings;
    if (failure) {
        // A cell of megabytes is quoted by its start, as on the command line.
        std::string text = failure->what();
        if (failure->line > 0)
            text = "line " + std::to_string(failure->line) + ", column " +
                   std::to_string(failure->column) + ": '" +
                   CutToChars(failure->cell, kQuotedCellChars) +
                   "' is not a valid floating point value";
        warnings.push_back(text);
    }
    if (table.rowCount() > 0 && table.columnCount() == 0) {
        warnings.push_back("no column holds a number: every channel plays 0 V");
        return warnings;
    }
    if (buffer) {
        const std::vector<Clipped> clipped = CountClipped(table, settings, *buffer);
        for (std::size_t ch = 0; ch < clipped.size(); ++ch) {
            const int g = settings.channelRange(ch);
            const Clipped& c = clipped[ch];
            if (c.below == 0 && c.above == 0) continue;
            std::string text = "Ch " + std::to_string(ch + 1) + ": ";
            if (c.below > 0) text += Samples(c.below) + " below " + Volts(RangeBottom(g));
            if (c.below > 0 && c.above > 0) text += " and ";
            if (c.above > 0) text += Samples(c.above) + " above " + Volts(RangeTop(g));
            warnings.push_back(text + ", clipped");
        }
    }
    std::vector<std::size_t> emptyRows;
    std::size_t emptyCount = 0;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        if (buffer && !ScanRepeats(*buffer, row, settings.boardRange)) continue;
        if (RowHoldsNumber(table, row, settings.channels)) continue;
        if (emptyRows.size() < 3) emptyRows.push_back(row);
        ++emptyCount;
    }
    if (emptyCount > 0) warnings.push_back(EmptyRowsWarning(emptyRows, emptyCount));
    return warnings;
}

} // namespace waveform
