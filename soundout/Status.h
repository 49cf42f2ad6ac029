#pragma once
// The statuses the sound output answers: Windows error numbers, the board's
// own where one fits (board/StatusMeaning.cpp says what each means).
#include <cstdint>

namespace soundout::status {

inline constexpr std::uint32_t kSuccess = 0;
inline constexpr std::uint32_t kOutOfMemory = 8;
inline constexpr std::uint32_t kBadDevice = 20;            // device index other than 0
inline constexpr std::uint32_t kNotReady = 21;             // output before any output count
inline constexpr std::uint32_t kNotSupported = 50;         // vendor request other than 199
inline constexpr std::uint32_t kInvalidParameter = 87;     // a value out of its range
inline constexpr std::uint32_t kNullPointer = 998;         // a pointer the call needs is null
inline constexpr std::uint32_t kDeviceNotConnected = 1167; // no JACK server to connect to
inline constexpr std::uint32_t kDeviceRemoved = 1617;      // the server stopped during a stream
inline constexpr std::uint32_t kNotConnected = 2250;       // an output port lost its connection

} // namespace soundout::status
