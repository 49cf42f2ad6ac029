#pragma once
// The settings a conversion of a table depends on, as Play takes them.
#include <cstddef>
#include <vector>

namespace waveform {

struct ConversionSettings {
    std::size_t channels = 8;
    std::vector<int> columnRanges; // per table column
    int boardRange = 2;

    // The range channel ch is scaled by.
    int channelRange(std::size_t ch) const {
        return ch < columnRanges.size() ? columnRanges[ch] : boardRange;
    }
    bool operator==(const ConversionSettings&) const = default;
};

// The per-column ranges of a freshly loaded table: every one of its columns
// follows the board range.
inline std::vector<int> FreshColumnRanges(std::size_t columns, int boardRange) {
    return std::vector<int>(columns, boardRange);
}

} // namespace waveform
