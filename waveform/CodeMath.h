#pragma once
// Volts to DAC codes, inline for the builder's inner loop.
#include <cstdint>

namespace waveform::detail {

inline std::uint16_t ClampToWordInline(double y) {
    if (!(y > 0)) return 0; // NaN too
    if (y >= 65535) return 65535;
    // Explicit half-to-even, independent of the floating-point rounding mode;
    // without branches, as the fraction is unpredictable.
    const auto whole = static_cast<std::uint32_t>(y);
    const double fraction = y - whole;
    const bool up = (fraction > 0.5) | ((fraction == 0.5) & ((whole & 1) != 0));
    return static_cast<std::uint16_t>(whole + up);
}

inline std::uint16_t VoltsToCodeInline(double v, int g) {
    double x = v / 5;
    // Halving by multiplying with 0.5 is exact, the same double as x / 2.
    if (g & 2) x = x * 0.5;
    if (g & 1) x = (x + 1) * 0.5;
    return ClampToWordInline(x * 65536);
}

} // namespace waveform::detail
