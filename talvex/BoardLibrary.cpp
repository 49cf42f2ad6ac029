// The five C functions of TALVEX.h over the library's board, and the checks
// every board makes. No exception may cross the C boundary: running out of
// memory is a status.
#include "talvex/BoardLibrary.h"

#include "talvex/TALVEX.h"

#include <cmath>
#include <new>

namespace talvex {
namespace {

// TheBoard() is called inside the try, so a bad_alloc thrown while the board is being made also
// becomes kOutOfMemory.
template <typename Call> std::uint32_t Guarded(Call call) {
    try {
        return call(TheBoard());
    } catch (const std::bad_alloc&) {
        return status::kOutOfMemory;
    }
}

} // namespace

std::uint32_t CheckVendorWrite(std::uint8_t request, std::uint16_t index, std::uint32_t dataSize,
                               const void* data) {
    // The checks run in a fixed order, and the first failure wins: request 5 with dataSize 4 and
    // null data gives kNullPointer, not kNotSupported.
    if (dataSize != 0 && data == nullptr) return status::kNullPointer;
    if (request != kConfigureRequest) return status::kNotSupported;
    // Only index 0 or 1 is taken, and only with no data.
    if (index > 1 || dataSize != 0) return status::kInvalidParameter;
    return status::kSuccess;
}

std::uint32_t CheckBlock(const double* clockHz, const std::uint16_t* samples,
                         std::uint32_t numSamples, std::uint32_t outputs) {
    if (!clockHz || !samples) return status::kNullPointer;
    // A count must already be set before any block; this is checked before the block's size.
    if (outputs == 0) return status::kNotReady;
    // The block must hold whole scans: 10 codes with 3 outputs leaves 1 over and is refused.
    if (numSamples == 0 || numSamples % outputs != 0) return status::kInvalidParameter;
    // NaN, infinity, zero and negative rates are all refused.
    if (!std::isfinite(*clockHz) || *clockHz <= 0) return status::kInvalidParameter;
    return status::kSuccess;
}

std::uint32_t ScansForDepthValue(std::uint16_t value) {
    // Values 0 and 1 both ask for 1 scan; 255 asks for 256.
    return value <= 1 ? 1u : static_cast<std::uint32_t>(value) + 1;
}

} // namespace talvex

extern "C" {

uint32_t TALVEX_ReloadDeviceLinks(void) {
    return talvex::Guarded([](talvex::BoardCalls& board) { return board.ReloadDeviceLinks(); });
}

uint32_t DACSetBoardRange(uint32_t device, uint32_t range) {
    return talvex::Guarded(
        [&](talvex::BoardCalls& board) { return board.SetBoardRange(device, range); });
}

uint32_t GenericVendorWrite(uint32_t device, uint8_t request, uint16_t value, uint16_t index,
                            uint32_t dataSize, void* data) {
    return talvex::Guarded([&](talvex::BoardCalls& board) {
        return board.VendorWrite(device, request, value, index, dataSize, data);
    });
}

uint32_t DACOutputSetCount(uint32_t device, uint32_t count) {
    return talvex::Guarded(
        [&](talvex::BoardCalls& board) { return board.OutputSetCount(device, count); });
}

uint32_t DACOutputProcess(uint32_t device, double* clockHz, uint32_t numSamples,
                          const uint16_t* samples) {
    return talvex::Guarded([&](talvex::BoardCalls& board) {
        return board.OutputProcess(device, clockHz, numSamples, samples);
    });
}

} // extern "C"
