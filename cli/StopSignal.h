#pragma once
// SIGINT, SIGTERM and SIGHUP stop pellorin-play alike, at any moment: a load
// or a conversion gives up within a fraction of a second (nothing of the table
// is sent), a stream ends after its current block, and the --idle block is
// sent after every ending. A second signal ends at once: no wait for the
// board's buffer to drain (the --idle block still goes out); a third ends the
// program on the spot.
#include <atomic>

namespace cli {

void InstallStopHandlers();

// 0 until one of the signals arrives, then the first one's number.
int StopSignal();

// "SIGINT", "SIGTERM" or "SIGHUP".
const char* StopSignalName(int signal);

// A second signal arrived: end without waiting for the board.
bool StopAtOnce();

// Set by the first signal; the load and the conversion look at it.
const std::atomic<bool>& StopFlag();

} // namespace cli
