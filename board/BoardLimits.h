#pragma once
// The board's fixed limits, for the window, pellorin-play and the simulated
// board alike. Depends on nothing, so the board library may include it too.
namespace board {

inline constexpr int kChannels = 16;   // analog outputs, 16-bit each
inline constexpr int kMinRateHz = 256; // the scan rates offered, in Hz
inline constexpr int kMaxRateHz = 8192;
// The output ranges: waveform/BoardRange.h.

} // namespace board
