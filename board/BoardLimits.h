#pragma once
// The board's fixed limits, for the window, pellorin-play and the simulated
// board alike. Depends on nothing, so the board library may include it too.
namespace board {

inline constexpr int kChannels = 16;   // analog outputs, 16-bit each
inline constexpr int kMinRateHz = 256; // the scan rates offered, in Hz
inline constexpr int kMaxRateHz = 8192;
inline constexpr int kRangeCount = 4; // output ranges 0-5V, ±5V, 0-10V, ±10V: index 0 to 3

} // namespace board
