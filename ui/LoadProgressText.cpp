/*
 * Formats load progress as text. ByteSize gives a byte count in decimal units with three
 * significant figures, Grouped puts commas between groups of digits, and LoadProgressText joins
 * the name, the bytes read, the rows once cutting has begun, and a percentage when the size is
 * known.
 */
#include "ui/LoadProgressText.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

std::string Grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    // Example: "1234567" gets commas inserted at 4 and then at 1, giving "1,234,567".
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

} // namespace

std::string ByteSize(std::uint64_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    constexpr std::array<const char*, 5> kUnits = {"kB", "MB", "GB", "TB", "PB"};
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    // 999.95 kB would print as 1000 kB: it is 1.00 MB.
    while (value >= 999.5 && unit + 1 < kUnits.size()) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    // 9.995 and 99.95 are where rounding would add a digit. So 12.34 takes one decimal and prints
    // "12.3".
    const int decimals = value < 9.995 ? 2 : value < 99.95 ? 1 : 0;
    std::snprintf(text, sizeof text, "%.*f %s", decimals, value, kUnits[unit]);
    return text;
}

std::string LoadProgressText(std::string_view name, const waveform::LoadFigures& figures) {
    std::string text = std::string(name) + " - ";
    if (figures.size > 0 && figures.bytesCut == 0)
        text += ByteSize(std::min(figures.bytesRead, figures.size)) + " of " +
                ByteSize(figures.size) + " read";
    else
        text += ByteSize(figures.bytesRead) + " read";
    if (figures.bytesCut > 0) text += ", " + Grouped(figures.lines) + " rows";
    if (figures.size > 0) {
        // Example: with 100 bytes in all, 100 read and 50 cut gives 150/200, which is 75%.
        const double done = static_cast<double>(std::min(figures.bytesRead, figures.size) +
                                                std::min(figures.bytesCut, figures.size)) /
                            (2.0 * static_cast<double>(figures.size));
        text += " (" + std::to_string(static_cast<int>(done * 100)) + "%)";
    }
    return text;
}
