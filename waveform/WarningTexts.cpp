/*
 * Builds the warning sentences about clipped samples, rows without numbers and a column taken for
 * a time axis. File lines, columns and channels are shown counted from 1.
 */
#include "waveform/WarningTexts.h"

#include "waveform/BoardRange.h"

#include <cstdio>

namespace waveform::detail {

namespace {

std::string Samples(std::size_t n) {
    // "1 sample", else the plural, 0 included.
    return std::to_string(n) + (n == 1 ? " sample" : " samples");
}

std::string Volts(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g V", v);
    return text;
}

std::string LineList(std::span<const std::size_t> lines, std::size_t total) {
    constexpr std::size_t kNamed = 3;
    std::string text = total == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < lines.size() && i < kNamed; ++i) {
        // "and" goes before a name only when it is the last of all total lines, so a list cut
        // short keeps commas.
        if (i > 0) text += (i + 1 == total) ? " and " : ", ";
        text += std::to_string(lines[i] + 1);
    }
    if (total > kNamed) text += " and " + std::to_string(total - kNamed) + " more";
    return text;
}

} // namespace

std::string ClippedText(std::string_view channel, std::size_t below, std::size_t above, int range) {
    std::string text = std::string(channel) + ": ";
    if (below > 0) text += Samples(below) + " below " + Volts(RangeLowVolts(range));
    if (below > 0 && above > 0) text += " and ";
    if (above > 0) text += Samples(above) + " above " + Volts(RangeHighVolts(range));
    return text + ", clipped";
}

std::string LeadingRowsText(std::span<const std::size_t> lines, std::size_t count,
                            std::size_t skipLines, Advice advice) {
    std::string text = LineList(lines, count) +
                       (count == 1 ? " holds no number: it plays as 0 V on every channel"
                                   : " hold no number: they play as 0 V on every channel");
    // The advice is added only when a skip count fits, and it speaks of "it" or "them" as count
    // says.
    if (skipLines > 0)
        text += "; " + SkipLinesAdvice(advice, skipLines) +
                (count == 1 ? " leaves it out" : " leaves them out");
    return text;
}

std::string EmptyRowsText(std::span<const std::size_t> lines, std::size_t count) {
    return LineList(lines, count) + (count == 1 ? " holds no number: it plays as repeated codes"
                                                : " hold no number: they play as repeated codes");
}

std::string TimeAxisPlaysText(const TimeAxis& axis, std::size_t channel) {
    return "column " + std::to_string(axis.fileColumn + 1) + " rises like a time axis, " +
           TimeAxisText(axis) + "; it plays as Ch " + std::to_string(channel + 1);
}

} // namespace waveform::detail
