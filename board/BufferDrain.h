#pragma once

// How long the board goes on playing once the last block has been accepted.
// The C interface cannot say when the board's buffer is empty, so the wait is
// worked out from what the stream showed.

#include "board/PlayerEvents.h"

#include <cstdint>

namespace board {

// Seconds until the board has played the scans its buffer may still hold
// after `result`'s stream and `scansAfter` more (an end block): at most
// kDefaultBufferScans of them, at `rateHz`, or at the faster pace the board
// showed: one whose buffer holds at most kDefaultBufferScans and that took N
// scans in T seconds has played at least N - kDefaultBufferScans of them in
// T, so it plays the rest no slower (a board clocked faster than the rate).
double DrainSeconds(const PlayResult& result, std::uint64_t scansAfter, double rateHz);

} // namespace board
