// The five C functions of talvex/TALVEX.h, answered by the sound output.
// No exception may cross the C boundary: running out of memory is a status.
#include "talvex/TALVEX.h"

#include "soundout/Device.h"
#include "soundout/Status.h"

#include <new>

namespace {

template <typename Call> std::uint32_t Guarded(Call call) {
    try {
        return call(soundout::TheDevice());
    } catch (const std::bad_alloc&) {
        return soundout::status::kOutOfMemory;
    }
}

} // namespace

extern "C" {

uint32_t TALVEX_ReloadDeviceLinks(void) {
    return Guarded([](soundout::Device& device) { return device.ReloadDeviceLinks(); });
}

uint32_t DACSetBoardRange(uint32_t device, uint32_t range) {
    return Guarded([&](soundout::Device& d) { return d.SetBoardRange(device, range); });
}

uint32_t GenericVendorWrite(uint32_t device, uint8_t request, uint16_t value, uint16_t index,
                            uint32_t dataSize, void* data) {
    return Guarded([&](soundout::Device& d) {
        return d.VendorWrite(device, request, value, index, dataSize, data);
    });
}

uint32_t DACOutputSetCount(uint32_t device, uint32_t count) {
    return Guarded([&](soundout::Device& d) { return d.OutputSetCount(device, count); });
}

uint32_t DACOutputProcess(uint32_t device, double* clockHz, uint32_t numSamples,
                          const uint16_t* samples) {
    return Guarded(
        [&](soundout::Device& d) { return d.OutputProcess(device, clockHz, numSamples, samples); });
}

} // extern "C"
