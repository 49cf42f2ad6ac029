#pragma once
// One scan as it waits for the sound server: the samples of every output
// (volts divided by the full-scale volts, clipped to ±1), the board rate it
// plays at, and whether it begins a stream.
#include "board/BoardLimits.h"

#include <array>

namespace soundout {

inline constexpr int kOutputs = board::kChannels;

struct Scan {
    std::array<float, kOutputs> samples{}; // outputs above the channel count stay 0
    double rateHz = 0;
    bool firstOfStream = false;
};

} // namespace soundout
