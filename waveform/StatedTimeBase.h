#pragma once
// The time base some recorders state in their header instead of writing a
// time column: a start time and an increment (seconds a sample), either as
// names over a line of values ("Start,Increment" / "-6.0e-03,2.0e-06") or
// as name and value on one line ("Delta_X<tab>3,906250E-5").
#include "waveform/FileText.h"

#include <cstddef>
#include <optional>

namespace waveform {

struct StatedTimeBase {
    double start = 0;     // seconds; 0 when only the increment is stated
    double increment = 0; // seconds a sample, above 0
    std::size_t line = 0; // the file line (from 0) that holds the increment's value
};

std::optional<StatedTimeBase> FindStatedTimeBase(const FileText& file);

} // namespace waveform
