#pragma once
// The statuses the simulated board answers. Windows error numbers, so that a
// user who has seen the vendor's board report them recognises them.
#include <cstdint>

namespace boardsim::status {

inline constexpr std::uint32_t kSuccess = 0;
inline constexpr std::uint32_t kOutOfMemory = 8;           // the simulator ran out of memory
inline constexpr std::uint32_t kBadDevice = 20;            // device index other than 0
inline constexpr std::uint32_t kNotReady = 21;             // output before any output count
inline constexpr std::uint32_t kWriteFault = 29;           // the capture file could not be written
inline constexpr std::uint32_t kNotSupported = 50;         // vendor request other than 199
inline constexpr std::uint32_t kInvalidParameter = 87;     // a value out of its range
inline constexpr std::uint32_t kNullPointer = 998;         // a pointer the call needs is null
inline constexpr std::uint32_t kDeviceNotConnected = 1167; // no board attached

} // namespace boardsim::status
