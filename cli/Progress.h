#pragma once
// The texts that describe a running or finished stream.
#include <cstddef>
#include <cstdint>
#include <string>

namespace cli {

struct StreamState {
    std::uint64_t blocks = 0; // the blocks of the table the board accepted
    std::uint64_t scans = 0;  // in those blocks (the last one may be short)
    std::size_t rows = 0;     // R
    double elapsedSeconds = 0;
    double remainingSeconds = -1; // < 0: no end planned
    double rateHz = 0;
    std::uint32_t lastStatus = 0;
};

// "1.5 s", "2:05", "1:02:05"; "--" for a negative time.
std::string FormatDuration(double seconds);

// "row 40 of 50, 2 loops, 0.8 s elapsed, 2.0 s left, 1000 Hz, board ok"
std::string ProgressText(const StreamState& state);

// "board status 1167 (the board is not connected)", the meaning where it is known.
std::string BoardStatusText(std::uint32_t status);

// "played 160 scans in 8 blocks = 3 loops + 10 of 50 rows, 0.2 s at 1000 Hz, board status 0"
std::string FinalText(const StreamState& state);

} // namespace cli
