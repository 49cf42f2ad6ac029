#pragma once
// The statuses the simulated board answers: those of every board
// (talvex/BoardLibrary.h) and the simulator's own.
#include "talvex/BoardLibrary.h"

#include <cstdint>

namespace boardsim::status {

using namespace talvex::status;
inline constexpr std::uint32_t kWriteFault = 29; // the capture file could not be written

} // namespace boardsim::status
