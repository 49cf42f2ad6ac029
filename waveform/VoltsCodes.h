#pragma once
// Volts already in memory (a script's array) into the codes a Play sends,
// by the same rules as a table's cells: a missing value (NaN, or a channel
// beyond the columns) repeats the code before it, the very first code with
// nothing before it is the range's zero-volt code, and values beyond the
// range clip.
#include "waveform/ScanBuffer.h"

#include <cstddef>
#include <span>

namespace waveform {

// A rows x columns matrix of volts; the strides count elements, so both row-
// and column-major layouts (and views of either) are read in place.
struct VoltsMatrix {
    const double* data = nullptr;
    std::size_t rows = 0;
    std::size_t columns = 0;
    std::ptrdiff_t rowStride = 0;
    std::ptrdiff_t columnStride = 0;
};

// columnRanges[c] is the range index of column c; a channel without an entry
// is scaled by boardRange. padScans scans follow the rows, repeating them
// from the first on, as BuildScanBuffer does.
ScanBuffer BuildScanBufferFromVolts(const VoltsMatrix& volts, std::size_t channels,
                                    std::span<const int> columnRanges, int boardRange,
                                    std::size_t padScans = 0);

} // namespace waveform
