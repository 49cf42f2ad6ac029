#pragma once
// The builder's inner loop: rows of tab-separated text into codes, for the
// scan buffer of a loaded table and for a file converted as it is read.
#include "waveform/FileText.h"
#include "waveform/StopToken.h"
#include "waveform/WorkSplit.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace waveform::detail {

// The rows a converter reads: their lines in a text, each column's first
// number's row (Table::kDropped for a dropped column) and, when the columns
// are played in another order than the file's, that order. The text is held
// in one piece [text, textEnd), or is a file text that is not (packed), whose
// rows are unpacked a few at a time.
struct RowText {
    const char* text = nullptr;
    const char* textEnd = nullptr; // the tab search may read ahead up to here
    std::span<const LineSpan> lines;
    std::span<const std::size_t> firstNumberRow;
    std::span<const std::size_t> order;
    const FileText* unpackFrom = nullptr; // instead of text and textEnd
};

// What converting a run of rows left behind.
struct RunResult {
    // Codes at the run's start that repeat the code before the run; the run
    // cannot know that code unless it is the first one.
    std::size_t leadingRepeats = 0;
    bool stopped = false;
    bool failed = false;
    std::size_t failedRow = 0;
    std::size_t failedColumn = 0; // the file's column, from 0
    std::string failedCell;
};

class RowConverter {
public:
    RowConverter(const RowText& rows, std::size_t channels, std::vector<int> ranges, bool release)
        : text_(rows.text), textEnd_(rows.textEnd), lines_(rows.lines),
          firstNumberRow_(rows.firstNumberRow), order_(rows.order), unpackFrom_(rows.unpackFrom),
          channels_(channels), ranges_(std::move(ranges)),
          release_(release && rows.unpackFrom == nullptr) {}

    // Converts rows [begin, end) into out (scan `begin` first), starting from
    // `before` as the code in front of the first one.
    RunResult convert(std::size_t begin, std::size_t end, std::uint16_t* out,
                      std::uint16_t before) const;

    // Rows [begin, end) are converted: when releasing, their text's memory
    // goes. Their first bytes stay, as the row before them, converted on
    // another thread, may read ahead into them while looking for tabs.
    void converted(std::size_t begin, std::size_t end) const;

private:
    // Rows in memory: row r's line is lines[r - first], its offsets into text.
    struct Held {
        const char* text;
        const char* textEnd; // the tab search may read ahead up to here
        const LineSpan* lines;
        std::size_t first;

        const LineSpan& line(std::size_t row) const { return lines[row - first]; }
    };

    RunResult convertHeld(const Held& held, std::size_t begin, std::size_t end, std::uint16_t* out,
                          std::uint16_t before) const;
    // A packed text's rows, unpacked a few at a time.
    RunResult convertUnpacked(std::size_t begin, std::size_t end, std::uint16_t* out,
                              std::uint16_t before) const;
    // Settled: every column kept and past its first number, one range throughout.
    template <bool Settled>
    RunResult convertRows(const Held& held, std::size_t begin, std::size_t end, std::uint16_t* out,
                          std::uint16_t before) const;
    // Settled rows [begin, end): the codes before the first non-empty cell.
    std::size_t leadingEmpty(const Held& held, std::size_t begin, std::size_t end) const;
    // The same for columns chosen in another order than the file's: cell by cell.
    RunResult convertOrdered(const Held& held, std::size_t begin, std::size_t end,
                             std::uint16_t* out, std::uint16_t before) const;

    const char* text_;
    const char* textEnd_; // the tab search may read ahead up to here
    std::span<const LineSpan> lines_;
    std::span<const std::size_t> firstNumberRow_;
    std::span<const std::size_t> order_;
    const FileText* unpackFrom_;
    std::size_t channels_;
    std::vector<int> ranges_; // per kept column, channels_ entries
    bool release_;            // the text is read by nothing else after its rows
};

// converter.convert over [begin, end) in pieces of rowsPerPiece rows, looking
// at stop between them.
RunResult ConvertInPieces(const RowConverter& converter, std::size_t begin, std::size_t end,
                          std::uint16_t* out, std::uint16_t before, std::size_t channels,
                          const StopToken& stop,
                          std::size_t rowsPerPiece = WorkSplit{}.rowsPerPiece);

// Fills codes [tableCodes, allCodes) with the table's codes from its first
// on, as often as it takes: padding scans repeat the table.
void RepeatIntoPadding(std::uint16_t* codes, std::size_t tableCodes, std::size_t allCodes);

} // namespace waveform::detail
