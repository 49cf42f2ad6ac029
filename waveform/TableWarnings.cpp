#include "waveform/TableWarnings.h"

#include "waveform/BoardRange.h"
#include "waveform/ConversionMessage.h"
#include "waveform/EndCodes.h"
#include "waveform/NumberText.h"
#include "waveform/TextEndWarnings.h"
#include "waveform/TimeAxis.h"
#include "waveform/WarningTexts.h"

#include <algorithm>
#include <span>

namespace waveform {

namespace {

// Whether any of the row's first `channels` cells holds text (so, having
// converted, a number).
bool RowHoldsNumber(const Table& table, std::size_t row, std::size_t channels,
                    std::string& scratch) {
    bool any = false;
    table.forEachCell(row, channels, scratch, [&](std::size_t, std::string_view cell) {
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

// The rows before the first that holds a number play the zero-volt code, the
// first code having nothing before it.
std::string LeadingRowsWarning(const Table& table, std::size_t count, Advice advice) {
    std::vector<std::size_t> lines;
    for (std::size_t row = 0; row < count && row < 3; ++row)
        lines.push_back(table.fileLine(row));
    const std::size_t skip =
        table.choice().run == 0 && count < table.rowCount() ? table.fileLine(count - 1) + 1 : 0;
    return detail::LeadingRowsText(lines, count, skip, advice);
}

// "column 1 (Time) dropped: '12:00:01' is not a number", for every chosen
// column the load dropped, in file order: the cell of the first row names the
// column, the first cell below it shows why. Each row's line is walked once
// for all the columns: a walk per column would take minutes on a line of
// 50,000 cells.
std::vector<std::string> DroppedColumnWarnings(const Table& table) {
    constexpr std::size_t kRowsLooked = 10000;
    std::vector<std::size_t> dropped;
    for (std::size_t col = 0; col < table.fileColumnCount(); ++col)
        if (table.chosen(col) && table.firstNumberRows()[col] == Table::kDropped)
            dropped.push_back(col);
    std::vector<std::string> names(dropped.size());
    std::vector<std::string> examples(dropped.size());
    std::size_t unexplained = dropped.size();
    std::string scratch;
    for (std::size_t row = 0; row < table.rowCount() && row < kRowsLooked && unexplained > 0;
         ++row) {
        const std::string_view line = table.rowView(row, scratch);
        std::size_t pos = 0;
        std::size_t col = 0;
        for (std::size_t i = 0; i < dropped.size(); ++i) {
            for (; col < dropped[i] && pos != std::string_view::npos; ++col) {
                const std::size_t tab = line.find('\t', pos);
                pos = tab == std::string_view::npos ? tab : tab + 1;
            }
            if (pos == std::string_view::npos) break; // the line has no such cell
            if (!examples[i].empty()) continue;
            const std::size_t tab = line.find('\t', pos);
            const std::string_view cell =
                line.substr(pos, tab == std::string_view::npos ? line.npos : tab - pos);
            if (cell.empty()) continue;
            if (row == 0) {
                names[i] = cell;
            } else {
                examples[i] = cell;
                --unexplained;
            }
        }
    }
    std::vector<std::string> warnings;
    for (std::size_t i = 0; i < dropped.size(); ++i) {
        std::string out = "column " + std::to_string(dropped[i] + 1);
        if (!names[i].empty()) out += " (" + CutToChars(names[i], 40) + ")";
        out += " dropped: ";
        if (examples[i].empty() && names[i].empty() && table.rowCount() <= kRowsLooked)
            out += "it is empty";
        else if (examples[i].empty())
            out += "it holds no number";
        else
            out += "'" + CutToChars(examples[i], 40) + "' is not a number";
        warnings.push_back(std::move(out));
    }
    return warnings;
}

// "Ch 1" for a channel that plays the file's column of the same number, else
// "Ch 1 (column 2)".
std::string ChannelName(const Table& table, std::size_t ch) {
    std::string name = "Ch " + std::to_string(ch + 1);
    if (ch < table.columnCount() && table.fileColumn(ch) != ch)
        name += " (column " + std::to_string(table.fileColumn(ch) + 1) + ")";
    return name;
}

// Rows between two looks at the stop token: a few milliseconds of work.
constexpr std::size_t kStopLookRows = 65536;

struct Clipped {
    std::size_t below = 0, above = 0;
};

// What the codes tell of the table, found in one pass over them: the cells
// outside their channel's range, returned per channel (a clipped code is 0 or
// 65535, so only those scans have their text read again), and the scans that
// repeat the code before them, handed to onRepeat (only those rows can be
// without a number).
template <class OnRepeat>
std::vector<Clipped> MarkCodes(const Table& table, const ConversionSettings& settings,
                               const ScanBuffer& buffer, const StopToken& stop, OnRepeat onRepeat) {
    const std::size_t n = buffer.channels;
    std::vector<Clipped> clipped(n);
    std::string scratch;
    const auto countRow = [&](std::size_t row) {
        const std::uint16_t* scan = buffer.codes.data() + row * n;
        if (!detail::AnyEndCode({scan, n})) return;
        table.forEachCell(row, n, scratch, [&](std::size_t ch, std::string_view cell) {
            if (cell.empty() || (scan[ch] != 0 && scan[ch] != 65535)) return;
            double v = 0;
            if (!CellToDouble(cell, v)) return;
            const int g = settings.channelRange(ch);
            if (v < RangeLowVolts(g)) ++clipped[ch].below;
            if (v > RangeHighVolts(g)) ++clipped[ch].above;
        });
    };
    // Bands small enough to stay in the cache for both looks; a band without an
    // end code, the common case, costs one vectorised pass.
    constexpr std::size_t kBandRows = 512;
    for (std::size_t band = 0; band < buffer.rows; band += kBandRows) {
        if (band % kStopLookRows == 0) ThrowIfStopped(stop);
        const std::size_t end = std::min(buffer.rows, band + kBandRows);
        if (detail::AnyEndCode(std::span(buffer.codes).subspan(band * n, (end - band) * n)))
            for (std::size_t row = band; row < end; ++row)
                countRow(row);
        for (std::size_t row = band; row < end; ++row)
            if (ScanRepeats(buffer, row, settings.boardRange)) onRepeat(row);
    }
    return clipped;
}

} // namespace

std::vector<std::string> TableWarnings(const Table& table, const ConversionSettings& settings,
                                       const ScanBuffer* buffer, const ConversionError* failure,
                                       Advice advice, const StopToken& stop) {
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
    for (std::string& w : TextEndWarnings(table.fileText()))
        warnings.push_back(std::move(w));
    const std::string reading = CellReadingNote(table.fileText().reading());
    if (!reading.empty()) warnings.push_back(reading);
    for (std::string& w : DroppedColumnWarnings(table))
        warnings.push_back(std::move(w));
    if (table.rowCount() > 0 && table.columnCount() == 0) {
        warnings.push_back("no column holds a number: every channel plays 0 V");
        return warnings;
    }
    ThrowIfStopped(stop);
    // Columns the user chose are played knowingly.
    if (const auto axis = table.choice().columns.empty() ? FindTimeAxis(table) : std::nullopt) {
        for (std::size_t ch = 0; ch < settings.channels && ch < table.columnCount(); ++ch)
            if (table.fileColumn(ch) == axis->fileColumn)
                warnings.push_back(detail::TimeAxisPlaysText(*axis, ch));
    }
    ThrowIfStopped(stop);
    std::size_t leading = 0;
    std::string scratch;
    while (leading < table.rowCount() &&
           !RowHoldsNumber(table, leading, settings.channels, scratch)) {
        if (++leading % kStopLookRows == 0) ThrowIfStopped(stop);
    }
    std::vector<std::size_t> emptyLines;
    std::size_t emptyCount = 0;
    const auto markEmpty = [&](std::size_t row) {
        if (row < leading || RowHoldsNumber(table, row, settings.channels, scratch)) return;
        if (emptyLines.size() < 3) emptyLines.push_back(table.fileLine(row));
        ++emptyCount;
    };
    if (buffer) {
        const std::vector<Clipped> clipped = MarkCodes(table, settings, *buffer, stop, markEmpty);
        for (std::size_t ch = 0; ch < clipped.size(); ++ch) {
            const int g = settings.channelRange(ch);
            const Clipped& c = clipped[ch];
            if (c.below == 0 && c.above == 0) continue;
            warnings.push_back(detail::ClippedText(ChannelName(table, ch), c.below, c.above, g));
        }
    }
    if (leading > 0) warnings.push_back(LeadingRowsWarning(table, leading, advice));
    if (!buffer)
        for (std::size_t row = leading; row < table.rowCount(); ++row) {
            if (row % kStopLookRows == 0) ThrowIfStopped(stop);
            markEmpty(row);
        }
    if (emptyCount > 0) warnings.push_back(detail::EmptyRowsText(emptyLines, emptyCount));
    return warnings;
}

} // namespace waveform
