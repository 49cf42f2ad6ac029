/*
 * Builds the one-line texts for a stream in progress and for its end from a StreamState snapshot.
 * Durations, counts with their plural and the board's status go through small helpers. The loop
 * count and the row within the loop come from dividing the scans by the table's rows.
 */
#include "cli/Progress.h"

#include "board/StatusMeaning.h"

#include <cmath>
#include <cstdio>

namespace cli {
namespace {

// snprintf cuts off output past 159 characters.
std::string Format(const char* format, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string Plural(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The progress line shortens a zero status to 'board ok'; FinalText always prints the number.
std::string BoardText(std::uint32_t status) {
    return status == 0 ? "board ok" : BoardStatusText(status);
}

} // namespace

std::string BoardStatusText(std::uint32_t status) {
    const auto meaning = board::StatusMeaning(status);
    return "board status " + std::to_string(status) +
           (meaning ? " (" + std::string(*meaning) + ")" : std::string());
}

std::string FormatDuration(double seconds) {
    // Written as a negated test so that NaN also gives '--'.
    if (!(seconds >= 0)) return "--";
    if (seconds < 60) return Format("%.1f s", seconds);
    // 125 s gives 2:05 and 3725 s gives 1:02:05; fractions of a second are dropped.
    const auto whole = static_cast<unsigned long long>(seconds);
    const unsigned long long h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
    if (h == 0) return Format("%llu:%02llu", m, s);
    return Format("%llu:%02llu:%02llu", h, m, s);
}

std::string ProgressText(const StreamState& state) {
    const std::uint64_t scans = state.scans;
    // A table of 0 rows is divided as 1, so there is no division by zero; 140 scans of 50 rows
    // read 'row 40 of 50, 2 loops'.
    const std::uint64_t rows = state.rows ? state.rows : 1;
    std::string text = "row " + std::to_string(scans % rows) + " of " + std::to_string(state.rows) +
                       ", " + Plural(scans / rows, "loop", "loops") + ", " +
                       FormatDuration(state.elapsedSeconds) + " elapsed, ";
    text += state.remainingSeconds < 0 ? std::string("until stopped")
                                       : FormatDuration(state.remainingSeconds) + " left";
    text += Format(", %g Hz, ", state.rateHz) + BoardText(state.lastStatus);
    return text;
}

std::string FinalText(const StreamState& state) {
    const std::uint64_t scans = state.scans;
    const std::uint64_t rows = state.rows ? state.rows : 1;
    return "played " + Plural(scans, "scan", "scans") + " in " +
           Plural(state.blocks, "block", "blocks") + " = " + Plural(scans / rows, "loop", "loops") +
           " + " + std::to_string(scans % rows) + " of " + Plural(state.rows, "row", "rows") +
           ", " + FormatDuration(state.elapsedSeconds) + Format(" at %g Hz, ", state.rateHz) +
           BoardStatusText(state.lastStatus);
}

} // namespace cli
