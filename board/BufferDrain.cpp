/*
 * Estimates how long the board keeps playing after the last block, from the scans its buffer may
 * still hold and the pace the stream showed.
 */
#include "board/BufferDrain.h"

#include "board/Player.h"

#include <algorithm>

namespace board {

double DrainSeconds(const PlayResult& result, std::uint64_t scansAfter, double rateHz) {
    const std::uint64_t held =
        std::min<std::uint64_t>(result.acceptedScans + scansAfter, kDefaultBufferScans);
    double pace = rateHz;
    if (result.acceptedScans > kDefaultBufferScans && result.streamSeconds > 0)
        pace = std::max(pace,
                        double(result.acceptedScans - kDefaultBufferScans) / result.streamSeconds);
    // A zero pace yields 0 seconds rather than a division by zero.
    return pace > 0 ? double(held) / pace : 0;
}

} // namespace board
