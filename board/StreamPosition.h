#pragma once
// Where a stream is, read by the owner while the player streams (a playhead,
// a progress line) without stopping it.
#include <cstddef>
#include <cstdint>

namespace board {

struct StreamPosition {
    bool streaming = false;
    std::size_t rows = 0;     // R of the table playing
    std::size_t startRow = 0; // first row of the block being sent
    std::uint64_t pass = 0;   // 1 during the first pass over the table
    std::uint64_t blocks = 0; // blocks of this Play sent before the current one
};

} // namespace board
