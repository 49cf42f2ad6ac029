#pragma once
// Real-time scheduling for the streaming thread, where the system permits it.

namespace board {

// False when PELLORIN_REALTIME=0: test runs on a board that never waits would
// otherwise spin at real-time priority.
bool RealTimeWanted();

// Asks for SCHED_FIFO for the calling thread (as root, or within the rtprio
// limit), else SCHED_RR; goes on quietly without either. True when granted.
bool RequestRealTime();

} // namespace board
