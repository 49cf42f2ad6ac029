#pragma once
// The warnings of a table converted as it is read, gathered piece by piece
// from each piece's text and codes while they are at hand, and put together
// at the end into what TableWarnings says of the whole table.
#include "waveform/Advice.h"
#include "waveform/FileText.h"
#include "waveform/Table.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace waveform::detail {

// The rows of one piece, converted: tab-separated lines and their codes.
struct PieceRows {
    const char* text = nullptr;
    std::span<const LineSpan> lines;
    std::size_t firstRow = 0;             // the table's row of lines[0]
    const std::uint16_t* codes = nullptr; // `channels` codes per line
    // Codes at the start not yet known (they repeat the code before the piece).
    std::size_t unknownCodes = 0;
    // Per file column: the table's row of its first number (cells above it are blank).
    std::span<const std::size_t> firstNumberRow;
    bool endsOpen = false; // the last line has no line break after it
};

class StreamedWarnings {
public:
    // For a table of `columns` file columns (all kept, in the file's order),
    // converted on `channels` channels, every one on boardRange, read in `pieces` pieces.
    StreamedWarnings(std::size_t channels, std::size_t columns, int boardRange, std::size_t pieces);

    // The rows before the first that holds a number, in the first piece's table.
    static std::size_t LeadingRows(const Table& first, std::size_t channels);

    // Looks at piece k (each piece once, from either thread); rows of the
    // table before fromRow are not looked at for numbers.
    void gather(std::size_t k, const PieceRows& rows, std::size_t fromRow = 0);

    // The warnings of the whole table of `rows` rows, as TableWarnings gives
    // them; first: the first piece's table (its header, its leading rows).
    // std::nullopt where the pieces cannot tell (the whole load must).
    std::optional<std::vector<std::string>> finish(const Table& first, std::size_t rows,
                                                   Advice advice) const;

private:
    struct Facts {
        std::vector<std::size_t> below, above; // per channel: cells clipped
        std::size_t emptyCount = 0;            // rows without a number
        std::vector<std::size_t> emptyRows;    // the first three of them
        std::vector<std::vector<double>> axis; // per watched column: its numbers
        std::size_t lines = 0;
        std::size_t lastCells = 0, beforeLastCells = 0;
        bool endsOpen = false;
    };

    void gatherClipped(const PieceRows& rows, Facts& facts) const;
    void gatherAxis(const PieceRows& rows, Facts& facts);
    std::optional<std::string> axisWarning(const Table& first) const;

    std::size_t channels_;
    std::size_t watched_; // columns that could be a time axis played as a channel
    int boardRange_;
    std::vector<Facts> facts_;
    // Per watched column: some piece found it no time axis.
    std::unique_ptr<std::atomic<bool>[]> notAxis_;
};

} // namespace waveform::detail
