#pragma once
// Volts to DAC codes, inline for the builder's inner loop.
#include <algorithm>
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

// The most decimals PlainDecimalToCode takes.
inline constexpr int kPlainDecimalsMax = 10;

// Code per unit of the mantissa: the code scale of range g over 5 * 10^decimals.
struct PlainScales {
    double scale[4][kPlainDecimalsMax + 1];
};
inline constexpr PlainScales kPlainScales = [] {
    PlainScales t{};
    for (int g = 0; g < 4; ++g) {
        // Codes per volt times 5: 65536 halved for a bipolar range, and for 10 V.
        const double perFiveVolts = 65536.0 / ((g & 1) ? 2 : 1) / ((g & 2) ? 2 : 1);
        double divisor = 5;
        for (int k = 0; k <= kPlainDecimalsMax; ++k, divisor *= 10)
            t.scale[g][k] = perFiveVolts / divisor;
    }
    return t;
}();

// VoltsToCodeInline((-1)^negative * mantissa / 10^decimals, g), exactly the
// same code, without a division; mantissa < 10^15, decimals <= kPlainDecimalsMax.
// Why it is the same: both round y = offset +- mantissa * perFiveVolts /
// (5 * 10^decimals) and clamp. In lowest terms that fraction's denominator is
// the odd 5^(decimals + 1) <= 5^11, so y is never a tie and lies at least
// 1 / (2 * 5^11) > 2^-27 from any half. Below 2^17 both computations stay within
// 2^-34 of y (a few roundings of relative size 2^-53 each), so both round to
// the nearest integer of y itself.
inline std::uint16_t PlainDecimalToCode(bool negative, std::uint64_t mantissa, int decimals,
                                        int g) {
    double z = static_cast<double>(static_cast<std::int64_t>(mantissa)) *
               kPlainScales.scale[g & 3][decimals];
    z = z < 131072 ? z : 131072; // far beyond the clamp, and safe to convert
    const auto rounded = static_cast<std::int64_t>(z + 0.5);
    const std::int64_t y = ((g & 1) ? 32768 : 0) + (negative ? -rounded : rounded);
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(y, 0, 65535));
}

} // namespace waveform::detail
