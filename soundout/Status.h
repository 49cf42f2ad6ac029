#pragma once
// The statuses the sound output answers: those of every board
// (talvex/BoardLibrary.h; 1167: no JACK server to connect to) and its own.
#include "talvex/BoardLibrary.h"

#include <cstdint>

namespace soundout::status {

using namespace talvex::status;
inline constexpr std::uint32_t kDeviceRemoved = 1617; // the server stopped during a stream
inline constexpr std::uint32_t kNotConnected = 2250;  // an output port lost its connection

} // namespace soundout::status
