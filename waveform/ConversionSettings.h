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

} // namespace waveform
