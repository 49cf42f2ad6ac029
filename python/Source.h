#pragma once
// What codes() and play() take: a table read by read(), or a 2-D array of
// volts, turned into the codes the board receives.
#include "cli/Options.h"
#include "waveform/ScanBuffer.h"
#include "waveform/Table.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellorin {

struct SourceCodes {
    std::shared_ptr<const waveform::ScanBuffer> codes;
    std::shared_ptr<const waveform::Table> table; // the table read; null for an array
    std::vector<int> columnRanges;
    std::string name; // the table's name in messages
};

// source as a 2-D float64 array of volts, read in place where it is one;
// TypeError/ValueError naming `source` for anything else.
pybind11::array VoltsArray(const pybind11::object& source);

// The board range per column: column_ranges (range names, one per column) or
// the board range throughout.
std::vector<int> ColumnRanges(const pybind11::object& columnRanges, std::size_t columns,
                              int boardRange);

// Converts source with options' channels and range: an array with padScans
// scans after its rows, a table through its session (padded for the player,
// shared with the next conversion of the same settings). Raises ConversionError, LoadError (no
// column), TypeError/ValueError for a source that is neither a table nor a 2-D array of numbers.
// `meanwhile` runs with the interpreter held while a table's codes are made.
SourceCodes ConvertSource(const pybind11::object& source, const cli::Options& options,
                          const pybind11::object& columnRanges, std::size_t padScans,
                          const std::function<void()>& meanwhile = {});

} // namespace pellorin
