#pragma once
// What every library behind TALVEX.h shares: the five calls as a board object
// answers them, the statuses all boards give, and the argument checks every
// board makes in the same order. A library defines TheBoard();
// BoardLibrary.cpp, built into it, makes that board the five C functions.
#include <cstdint>

namespace talvex {

// Windows error numbers, so that a user who has seen the vendor's board
// report them recognises them (board/StatusMeaning.cpp says what each means).
namespace status {
inline constexpr std::uint32_t kSuccess = 0;
inline constexpr std::uint32_t kOutOfMemory = 8;
inline constexpr std::uint32_t kBadDevice = 20;            // device index other than 0
inline constexpr std::uint32_t kNotReady = 21;             // output before any output count
inline constexpr std::uint32_t kNotSupported = 50;         // vendor request other than 199
inline constexpr std::uint32_t kInvalidParameter = 87;     // a value out of its range
inline constexpr std::uint32_t kNullPointer = 998;         // a pointer the call needs is null
inline constexpr std::uint32_t kDeviceNotConnected = 1167; // no board to reach
} // namespace status

class BoardCalls {
public:
    virtual ~BoardCalls() = default;
    virtual std::uint32_t ReloadDeviceLinks() = 0;
    virtual std::uint32_t SetBoardRange(std::uint32_t device, std::uint32_t range) = 0;
    virtual std::uint32_t VendorWrite(std::uint32_t device, std::uint8_t request,
                                      std::uint16_t value, std::uint16_t index,
                                      std::uint32_t dataSize, const void* data) = 0;
    virtual std::uint32_t OutputSetCount(std::uint32_t device, std::uint32_t count) = 0;
    virtual std::uint32_t OutputProcess(std::uint32_t device, const double* clockHz,
                                        std::uint32_t numSamples, const std::uint16_t* samples) = 0;
};

// The library's one board, made at its first call or when the library loads.
BoardCalls& TheBoard();

// The only vendor request a board takes: index 0 the channel configuration,
// index 1 the buffer depth.
inline constexpr std::uint8_t kConfigureRequest = 199;

// GenericVendorWrite's arguments once the device is known: 0 or a status.
std::uint32_t CheckVendorWrite(std::uint8_t request, std::uint16_t index, std::uint32_t dataSize,
                               const void* data);

// DACOutputProcess's arguments once the device is known, for a board with
// `outputs` channels set (0: none yet): 0 or a status.
std::uint32_t CheckBlock(const double* clockHz, const std::uint16_t* samples,
                         std::uint32_t numSamples, std::uint32_t outputs);

// The scans a buffer-depth request's value asks for: value + 1, at least 1.
std::uint32_t ScansForDepthValue(std::uint16_t value);

} // namespace talvex
