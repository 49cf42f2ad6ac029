#pragma once
// Where a clipped cell lands: the codes at the ends of the range.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace waveform::detail {

// Whether any code is 0 or 65535, the codes that become 1 or 0 once 1 is added.
inline bool AnyEndCode(std::span<const std::uint16_t> codes) {
    using Codes8 = std::uint16_t __attribute__((vector_size(16)));
    constexpr std::size_t kStep = 4 * 8;
    const Codes8 one = Codes8{} + 1;
    Codes8 ends{};
    std::size_t i = 0;
    for (; i + kStep <= codes.size(); i += kStep) {
#pragma GCC unroll 4
        for (std::size_t k = 0; k < 4; ++k) {
            Codes8 v;
            std::memcpy(&v, codes.data() + i + 8 * k, sizeof v);
            ends |= reinterpret_cast<Codes8>((v + one) <= one);
        }
    }
    unsigned tail = 0;
    for (; i < codes.size(); ++i)
        tail |= static_cast<std::uint16_t>(codes[i] + 1) <= 1;
    for (std::size_t k = 0; k < 8; ++k)
        tail |= ends[k];
    return tail != 0;
}

} // namespace waveform::detail
