#pragma once
// Rows of the table turned into DAC codes: one scan of N codes per row.
#include "Table.h"
#include "waveform/NoInitAllocator.h"
#include "waveform/StopToken.h"
#include "waveform/WorkSplit.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace waveform {

// A vector of codes in every other respect.
using CodeVector = std::vector<std::uint16_t, detail::NoInitAllocator<std::uint16_t>>;

struct ScanBuffer {
    std::size_t channels = 0; // N
    std::size_t rows = 0;     // R, the table's rows
    CodeVector codes;         // (rows + padding scans) x channels

    std::size_t scanCount() const { return channels ? codes.size() / channels : 0; }
    std::span<const std::uint16_t> scan(std::size_t i) const {
        return std::span<const std::uint16_t>(codes).subspan(i * channels, channels);
    }
};

// 0 for y <= 0 or NaN, 65535 for y >= 65535, else rounded half to even.
std::uint16_t ClampToWord(double y);

// The code of volts v on board range index g (0..3).
std::uint16_t VoltsToCode(double v, int g);

// Converts every row. columnRanges[c] is the range index of column c; an empty
// or missing cell repeats the code just before it in the buffer, and the very
// first code, with nothing before it, is ZeroVoltCode(boardRange).
// padScans scans follow the last row, repeating the table from its first row
// on (cyclically for a short table), so a block may start at any row.
// A channel without an entry in columnRanges is scaled by boardRange. Tables
// of split.codes codes or more are converted on two threads, joined before
// returning.
// Throws ConversionError at the first cell (in row order) that is not a number.
// Stopped once stop asks for it (looked at every split.rowsPerPiece rows),
// LoadError when the codes would not fit in the memory left.
ScanBuffer BuildScanBuffer(const Table& table, std::size_t channels,
                           std::span<const int> columnRanges, int boardRange,
                           std::size_t padScans = 0, const StopToken& stop = {},
                           const WorkSplit& split = {});

// BuildScanBuffer for a table the caller hands over: when nothing else holds
// the table or its text, the text's memory goes back to the system as its
// rows are converted, so the text and the codes are never both held whole.
// The table is gone afterwards, whether the conversion succeeds or throws.
ScanBuffer BuildScanBufferReleasing(std::shared_ptr<const Table> table, std::size_t channels,
                                    std::span<const int> columnRanges, int boardRange,
                                    std::size_t padScans = 0, const StopToken& stop = {},
                                    const WorkSplit& split = {});

} // namespace waveform
