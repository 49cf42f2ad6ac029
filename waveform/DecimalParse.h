#pragma once
// The decimal number grammar shared by the play-time conversion and the
// load-time test, with a correctly rounded value.
#include <charconv>
#include <cstdint>
#include <limits>

namespace waveform::detail {

inline constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool IsDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// Reads a number that fills [p, end) in the plain form [+|-] digits ['.'
// digits], with 1 to 15 digits and at most maxDecimals after the point, as
// mantissa / 10^decimals. False for anything else (spaces, an exponent, more
// digits), which the general parser below then judges.
inline bool ParsePlainDecimal(const char* p, const char* end, int maxDecimals, bool& negative,
                              std::uint64_t& mantissa, int& decimals) {
    negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* const digitsBegin = p;
    const char* point = nullptr;
    std::uint64_t m = 0; // wraps for long texts, which are refused below
    for (; p != end; ++p) {
        const auto digit = static_cast<unsigned char>(*p - '0');
        if (digit < 10) {
            m = m * 10 + digit;
        } else if (*p == '.' && !point) {
            point = p;
        } else {
            return false;
        }
    }
    const auto digits = (end - digitsBegin) - (point ? 1 : 0);
    decimals = point ? static_cast<int>(end - point - 1) : 0;
    if (digits < 1 || digits > 15 || decimals > maxDecimals) return false;
    mantissa = m;
    return true;
}

// Parses [+|-] digits ['.' digits] [(e|E) [+|-] digit+] at p, with at least
// one mantissa digit and no spaces. Returns the first character after the
// number, or nullptr when there is no number there. Out-of-range values
// become +-inf or +-0.
[[gnu::always_inline]] inline const char* ParseDecimal(const char* p, const char* end,
                                                       double& value) {
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* const unsignedBegin = p;
    std::uint64_t mantissa = 0; // the first 19 significant digits
    int kept = 0;
    int exponent = 0; // value ~ mantissa * 10^exponent
    bool truncated = false;
    bool anyDigit = false;
    for (; p != end && IsDigit(*p); ++p) {
        anyDigit = true;
        const unsigned digit = static_cast<unsigned>(*p - '0');
        if (kept < 19) {
            mantissa = mantissa * 10 + digit;
            kept += mantissa != 0;
        } else {
            ++exponent;
            truncated |= digit != 0;
        }
    }
    if (p != end && *p == '.') {
        for (++p; p != end && IsDigit(*p); ++p) {
            anyDigit = true;
            const unsigned digit = static_cast<unsigned>(*p - '0');
            if (kept < 19) {
                mantissa = mantissa * 10 + digit;
                kept += mantissa != 0;
                --exponent;
            } else {
                truncated |= digit != 0;
            }
        }
    }
    if (!anyDigit) return nullptr;
    if (p != end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (q != end && (*q == '+' || *q == '-')) {
            negativeExponent = *q == '-';
            ++q;
        }
        if (q == end || !IsDigit(*q)) return nullptr;
        int written = 0;
        for (; q != end && IsDigit(*q); ++q)
            if (written < 100000) written = written * 10 + (*q - '0');
        exponent += negativeExponent ? -written : written;
        p = q;
    }

    double v;
    if (mantissa == 0) {
        v = 0;
    } else if (!truncated && mantissa <= (std::uint64_t{1} << 53) && exponent >= -22 &&
               exponent <= 22) {
        // Both operands are exact doubles, so one IEEE operation rounds correctly.
        const double m = static_cast<double>(mantissa);
        v = exponent < 0 ? m / kExactPow10[-exponent] : m * kExactPow10[exponent];
    } else {
        const auto result = std::from_chars(unsignedBegin, p, v);
        if (result.ec == std::errc::result_out_of_range)
            v = kept + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    value = negative ? -v : v;
    return p;
}

} // namespace waveform::detail
