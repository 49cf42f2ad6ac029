/*
 * Checks a table loaded from a file against several separate routes to the same result.
 * CheckTableFile loads the file, checks rows and summary on the sample from RowsToCheck, and
 * builds the padded scan buffer, comparing its codes with a plain conversion of each cell or
 * checking the conversion error's place. It then loads again with the work split, converts the
 * handed-over table, and streams the file in pieces. Each route must agree with the first in text,
 * lines, summary, codes, warnings and envelope, or fail at the same cell. The failure string,
 * empty on success, links these comparisons.
 */
#include "fuzz/TableChecks.h"

#include "fuzz/Check.h"
#include "waveform/BoardRange.h"
#include "waveform/Envelope.h"
#include "waveform/HexLines.h"
#include "waveform/LoadError.h"
#include "waveform/NumberText.h"
#include "waveform/ScanBuffer.h"
#include "waveform/StreamedCodes.h"
#include "waveform/Table.h"
#include "waveform/TableWarnings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fuzz {

namespace {

constexpr std::size_t kPad = 19; // scans after the last row, as Play builds it
// A block of 20 scans starting at any row must fit in the buffer. The worst start is row rows-1,
// which ends at rows+19; that needs kPad to be at least kBlock-1, which 19 is.
constexpr std::size_t kBlock = 20;
constexpr std::size_t kEdgeRows = 48; // rows checked at each edge of a large table

// The rows a check looks at: every row of a small table; of a large one the
// rows at its ends, around its middle row and around the middle of its text
// (where the halves of the two-thread work meet).
std::vector<std::size_t> RowsToCheck(const waveform::Table& table) {
    const std::size_t rows = table.rowCount();
    std::vector<std::size_t> picked;
    // Up to 384 rows (8 × 48), every row is checked. Beyond that, windows of 48 rows are taken on
    // each side of row 0, the middle row, the row holding the middle byte, and the end.
    if (rows <= 8 * kEdgeRows) {
        for (std::size_t r = 0; r < rows; ++r)
            picked.push_back(r);
        return picked;
    }
    const auto spans = table.rowLines();
    const std::size_t middleByte = table.fileText().size() / 2;
    // Relies on the line spans being in file order. It finds the first line whose end reaches the
    // text's middle byte.
    const auto atMiddle =
        std::partition_point(spans.begin(), spans.end(),
                             [&](const waveform::LineSpan& s) { return s.end < middleByte; });
    const std::size_t byteRow = static_cast<std::size_t>(atMiddle - spans.begin());
    for (const std::size_t centre : {std::size_t{0}, rows / 2, byteRow, rows}) {
        // Windows are clipped at both ends: centre rows gives rows-48 up to rows-1, and centre 0
        // gives 0 to 47.
        const std::size_t from = centre > kEdgeRows ? centre - kEdgeRows : 0;
        for (std::size_t r = from; r < std::min(rows, centre + kEdgeRows); ++r)
            picked.push_back(r);
    }
    // Windows can overlap, as when byteRow is near rows/2, so rows are sorted and deduplicated to
    // check each only once.
    std::sort(picked.begin(), picked.end());
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    return picked;
}

std::string Hex(std::span<const std::uint16_t> scan) {
    std::string out;
    char digits[8];
    for (auto code : scan) {
        // Each code becomes four uppercase hex digits and a space, so 0x1a gives "001A ". Six
        // bytes with the NUL fit in digits.
        std::snprintf(digits, sizeof digits, "%04X ", static_cast<unsigned>(code));
        out += digits;
    }
    return out;
}

void CheckTableRows(const waveform::Table& table, const std::string& summary,
                    const std::string& path, std::span<const std::size_t> rowsToCheck) {
    const std::size_t rows = table.rowCount();
    // Every load, even of empty text, must yield at least one row. The later modulo by rows
    // depends on this.
    Check(rows >= 1 && rows == table.fileText().lineCount(), "one row per line");
    std::string scratch;
    for (const std::size_t r : rowsToCheck) {
        const auto cells = table.cells(r, scratch);
        Check(cells.size() == table.cellCount(r), "cell count");
        Check(cells.size() <= table.columnCount(), "cells within C");
        std::string text;
        for (auto cell : cells)
            text.append(cell).append("\r\n");
        Check(text == table.rowText(r), "row text is cells + CR LF");
    }
    const std::string expected = waveform::Summary(path, table);
    Check(summary == expected, "summary");
    // The column figure is the first row's cell count, not columnCount().
    const std::string tail =
        " - " + std::to_string(rows) + " Rows, " + std::to_string(table.cellCount(0)) + " Cols";
    Check(summary.size() > tail.size() && summary.ends_with(tail), "summary figures");
}

void CheckBuffer(const waveform::Table& table,
                 const std::shared_ptr<const waveform::ScanBuffer>& shared, std::size_t channels,
                 int range, std::span<const std::size_t> rowsToCheck) {
    const waveform::ScanBuffer& buffer = *shared;
    const std::size_t rows = table.rowCount();
    Check(buffer.channels == channels && buffer.rows == rows, "buffer shape");
    Check(buffer.codes.size() == (rows + kPad) * channels, "R x N codes plus padding");
    std::string scratch;
    for (const std::size_t r : rowsToCheck) {
        const auto cells = table.cells(r, scratch);
        for (std::size_t s = 0; s < channels; ++s) {
            const std::size_t i = r * channels + s;
            // An empty or missing cell repeats the code just before it in buffer order: the
            // previous channel of the same scan, or the last channel of the previous row. Only the
            // very first code falls back to the zero-volt code.
            if (s >= cells.size() || cells[s].empty()) {
                const std::uint16_t before =
                    i == 0 ? waveform::ZeroVoltCode(range) : buffer.codes[i - 1];
                Check(buffer.codes[i] == before, "empty cell repeats the code before it");
            } else {
                // The builder's own fast paths against the plain conversion.
                double volts = 0;
                Check(waveform::CellToDouble(cells[s], volts), "a converted cell is a number");
                Check(buffer.codes[i] == waveform::VoltsToCode(volts, range), "code of the cell");
            }
        }
    }
    // Pad scan k equals table scan k % rows. With 5 rows, the 19 pad scans repeat rows 0 to 4, 0
    // to 4, and so on.
    for (std::size_t k = 0; k < kPad; ++k)
        for (std::size_t s = 0; s < channels; ++s)
            Check(buffer.codes[(rows + k) * channels + s] ==
                      buffer.codes[(k % rows) * channels + s],
                  "padding repeats the table");
    waveform::HexLines lines(shared);
    Check(lines.size() == rows, "R hex lines");
    // Only the first 64 hex lines are compared, to keep large tables cheap.
    for (std::size_t r = 0; r < rows && r < 64; ++r)
        Check(lines.line(r) == Hex(buffer.scan(r)), "hex line matches its codes");
    std::size_t start = 0;
    // Steps the start by kBlock modulo rows, as a player loop would, for up to 2·rows+2 steps
    // capped at 4096, so starts land on many different rows.
    for (std::size_t b = 0; b < 2 * rows + 2 && b < 4096; ++b) {
        Check((start + kBlock) * channels <= buffer.codes.size(), "block inside the buffer");
        start = (start + kBlock) % rows;
    }
}

// A failure is reduced to "line:column:cell" so that failures from different routes can be
// compared as strings.
std::string Place(const waveform::ConversionError& e) {
    return std::to_string(e.line) + ":" + std::to_string(e.column) + ":" + e.cell;
}

void CheckFailure(const waveform::Table& table, const waveform::ConversionError& e) {
    const std::string what = e.what();
    Check(what.starts_with("'") && what.ends_with("' is not a valid floating point value"),
          "conversion error text");
    // The place names the cell in the file's text, its column counted before dropping.
    Check(e.line >= 1 && e.line <= table.rowCount() && e.column >= 1, "a failure's place");
    std::string scratch;
    const std::string_view line = table.fileText().line(e.line - 1, scratch);
    std::size_t begin = 0;
    // Column c begins after c-1 tabs. Column 3 skips two tabs, and column 1 begins at 0.
    for (std::size_t col = 1; col < e.column; ++col) {
        begin = line.find('\t', begin);
        Check(begin != std::string_view::npos, "the failure's column is in its line");
        ++begin;
    }
    // For the last cell the second find gives npos, and substr then takes the rest of the line.
    Check(line.substr(begin, line.find('\t', begin) - begin) == e.cell, "the cell at the place");
    Check(what == "'" + e.cell + "' is not a valid floating point value", "the cell quoted");
}

// The file read a piece at a time straight into codes: the whole load's
// codes, summary and warnings, or nothing; nothing where the whole load fails.
std::optional<waveform::StreamedCodes> Streamed(const ScratchFile& file, std::size_t channels,
                                                int range, std::size_t pieceBytes) {
    waveform::StreamSettings settings;
    settings.channels = channels;
    settings.boardRange = range;
    settings.padScans = kPad;
    settings.pieceBytes = pieceBytes;
    settings.warnings = true;
    settings.envelope = true;
    settings.keepText = true;
    // Gives 2 to 62 bytes, tied to the piece size, so kept-text blocks are cut at varying places;
    // a piece size of 100 gives 41.
    settings.keptBlockBytes = 2 + pieceBytes % 61;
    return waveform::StreamFileCodes(file.path(), settings);
}

} // namespace

void CheckTableFile(const ScratchFile& file, std::size_t channels, int range,
                    std::size_t pieceBytes, const waveform::WorkSplit& split) {
    waveform::LoadedTable loaded;
    try {
        loaded = waveform::LoadTable(file.path());
    } catch (const waveform::LoadError& e) {
        Check(std::string(e.what()).size() > 0, "a load failure says why");
        Check(!Streamed(file, channels, range, pieceBytes), "streamed where the load fails");
        return;
    }
    const waveform::Table& table = *loaded.table;
    const std::vector<std::size_t> rowsToCheck = RowsToCheck(table);
    CheckTableRows(table, loaded.summary, file.path(), rowsToCheck);
    const std::string summary = loaded.summary;
    const std::size_t rows = table.rowCount();
    const std::vector<int> ranges(table.columnCount(), range);
    waveform::CodeVector codes;
    std::vector<std::string> warnings;
    waveform::Envelope envelope;
    std::string failure; // "line:column:cell"
    try {
        const auto buffer = std::make_shared<const waveform::ScanBuffer>(
            waveform::BuildScanBuffer(table, channels, ranges, range, kPad));
        CheckBuffer(table, buffer, channels, range, rowsToCheck);
        codes = buffer->codes;
        envelope = waveform::Envelope(*buffer);
        waveform::ConversionSettings settings;
        settings.channels = channels;
        settings.boardRange = range;
        settings.columnRanges = ranges;
        warnings = waveform::TableWarnings(table, settings, buffer.get(), nullptr);
    } catch (const waveform::ConversionError& e) {
        CheckFailure(table, e);
        failure = Place(e);
    }

    // Loaded again with the work cut by `split`, the same text and lines;
    // handed over, the table gives back its text behind the conversion and
    // converts the same.
    const std::shared_ptr<const waveform::Table> whole = std::move(loaded.table);
    // The first table is first moved into whole, so its text stays readable while loaded is reused
    // for the split load.
    loaded = waveform::LoadTable(file.path(), {}, {}, {}, split);
    const waveform::FileText& cut = loaded.table->fileText();
    std::string cutScratch;
    std::string wholeScratch;
    Check(cut.view(0, cut.size(), cutScratch) ==
                  whole->fileText().view(0, whole->fileText().size(), wholeScratch) &&
              cut.maxCells() == whole->fileText().maxCells(),
          "the text read in halves");
    Check(std::equal(cut.lines().begin(), cut.lines().end(), whole->fileText().lines().begin(),
                     whole->fileText().lines().end(),
                     [](const waveform::LineSpan& a, const waveform::LineSpan& b) {
                         return a.begin == b.begin && a.end == b.end;
                     }),
          "the lines cut in halves");
    Check(loaded.summary == summary, "the summary of a load in halves");
    try {
        // The table is moved into the conversion, so loaded.table is not used after this.
        const waveform::ScanBuffer buffer = waveform::BuildScanBufferReleasing(
            std::move(loaded.table), channels, ranges, range, kPad, {}, split);
        // Success here counts only if the first conversion also succeeded with identical codes.
        Check(failure.empty() && buffer.codes == codes, "a table handed over converts the same");
    } catch (const waveform::ConversionError& e) {
        // If the first conversion succeeded, failure is empty and no place can match it.
        Check(Place(e) == failure, "a table handed over fails at the same cell");
    }

    const auto streamed = Streamed(file, channels, range, pieceBytes);
    // No streamed result ends the checks without further comparison.
    if (!streamed) return;
    // A streamed result where the first conversion failed breaks the rule that streaming gives
    // nothing then.
    Check(failure.empty(), "streamed where the conversion fails");
    Check(streamed->summary == summary, "streamed summary");
    Check(streamed->buffer.channels == channels && streamed->buffer.rows == rows, "streamed shape");
    Check(streamed->buffer.codes == codes, "streamed codes");
    Check(streamed->warnings == warnings, "streamed warnings");
    Check(streamed->envelope == envelope, "streamed envelope");
    // The streamed head must exist and have as many columns as the whole load.
    Check(streamed->head && streamed->head->columnCount() == whole->columnCount(),
          "the streamed first lines' columns");
    // The kept text, packed as it streamed, reads as the whole load's, line for line.
    const waveform::FileText& plain = whole->fileText();
    const waveform::FileText& kept = *streamed->text;
    Check(kept.size() == plain.size() && kept.lines() == plain.lines() &&
              kept.maxCells() == plain.maxCells(),
          "the kept text's size and lines");
    std::string keptScratch;
    // The kept text is compared line by line against the plain load's text, each line read through
    // its own scratch string.
    for (std::size_t i = 0; i < plain.lineCount(); ++i)
        Check(kept.line(i, keptScratch) == plain.line(i, wholeScratch), "a kept line");
}

} // namespace fuzz
