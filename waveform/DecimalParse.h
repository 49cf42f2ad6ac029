#pragma once
// The decimal number grammar shared by the play-time conversion and the
// load-time test, with a correctly rounded value.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The value of the k (0 to 8) digits at p, whose 8 bytes are readable: all
// eight digits at once, in three multiplications.
inline std::uint64_t EightDigits(const char* p, int k) {
    if (k == 0) return 0;
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    // Digits first (the lowest bytes); a borrow from the bytes after them
    // only runs upwards, and the shift drops them, leaving zeros in front.
    v -= 0x3030303030303030ull;
    v <<= 8 * (8 - k);
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFull) * 0x000F424000000064ull) +
         (((v >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >>
        32;
    return v;
}

inline constexpr std::uint64_t kPow10Int[] = {1,      10,      100,      1000,     10000,
                                              100000, 1000000, 10000000, 100000000};

// ParsePlainDecimal for a cell whose bytes up to p + 32 are readable, when
// that is below readableEnd: the same answer, the characters classified 16 at
// a time and the digits read 8 at a time, with no branch per character.
[[gnu::always_inline]] inline bool ParsePlainDecimalWide(const char* p, const char* end,
                                                         const char* readableEnd, int maxDecimals,
                                                         bool& negative, std::uint64_t& mantissa,
                                                         int& decimals) {
#ifdef __SSE2__
    const char* q = p + (p != end && (*p == '+' || *p == '-'));
    const auto n = end - q;
    if (n < 1 || n > 16 || readableEnd - p < 32)
        return ParsePlainDecimal(p, end, maxDecimals, negative, mantissa, decimals);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    const unsigned inside = (1u << n) - 1;
    const unsigned digits = static_cast<unsigned>(_mm_movemask_epi8(digit)) & inside;
    const unsigned points =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')))) & inside;
    if ((digits | points) != inside || (points & (points - 1)) != 0) return false;
    const int whole = points ? __builtin_ctz(points) : static_cast<int>(n);
    const int fraction = points ? static_cast<int>(n) - whole - 1 : 0;
    if (whole + fraction < 1 || whole + fraction > 15 || fraction > maxDecimals) return false;
    if (whole > 8 || fraction > 8)
        return ParsePlainDecimal(p, end, maxDecimals, negative, mantissa, decimals);
    negative = *p == '-';
    mantissa = EightDigits(q, whole) * kPow10Int[fraction] + EightDigits(q + whole + 1, fraction);
    decimals = fraction;
    return true;
#else
    (void)readableEnd;
    return ParsePlainDecimal(p, end, maxDecimals, negative, mantissa, decimals);
#endif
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
