/*
 * Turns a GeneratedLength into a row count for a generated table. Seconds and periods are scaled
 * by the rate and rounded. Whole periods take each periodic channel's period in rows, reading its
 * frequency as whole millionths of a hertz, and combine them by least common multiple. When that
 * multiple passes kMaxGeneratedRows, GeneratedRows puts the nearest length found by a search into
 * a LengthError instead of returning it.
 */
#include "waveform/GeneratedLength.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string>

namespace waveform {

namespace {

constexpr std::uint64_t kMicro = 1'000'000;

// Periods of f at rateHz end whole after a multiple of this many rows:
// f = a / 10^6, so rows * a / (10^6 * rate) must be an integer.
std::uint64_t PeriodRows(double frequency, int rateHz) {
    // At 440 Hz and 1000 Hz, a = 440,000,000, the denominator is 10^9 and their gcd is 40,000,000,
    // so the period is 25 rows, which hold exactly 11 periods.
    const auto a = static_cast<std::uint64_t>(std::llround(frequency * kMicro));
    const std::uint64_t denominator = kMicro * static_cast<std::uint64_t>(rateHz);
    if (a == 0) return 1;
    return denominator / std::gcd(a, denominator);
}

// True when the frequency is whole millionths of a hertz to within 1e-6 of one; 1/3 Hz gives
// 333333.33 and fails, so RepeatRows returns 0.
bool CountsMillionths(double frequency) {
    const double micro = frequency * static_cast<double>(kMicro);
    return std::fabs(micro - std::round(micro)) < 1e-6;
}

double SlowestFrequency(std::span<const Waveshape> channels) {
    double slowest = 0;
    for (const Waveshape& w : channels)
        if (w.periodic() && (slowest == 0 || w.frequency < slowest)) slowest = w.frequency;
    return slowest;
}

// How far the channel ends from a whole period, from 0 to 0.5: 0.3 Hz over 1000 rows at 1000 Hz is
// 0.3 periods, so it is off by 0.3.
double OffWhole(double frequency, std::size_t rows, int rateHz) {
    const double periods = frequency * static_cast<double>(rows) / rateHz;
    return std::fabs(periods - std::round(periods));
}

// Why a channel has no whole periods to end on, or nothing when it has (a DC
// level ends whole at any length).
std::string WithoutPeriod(const Waveshape& w) {
    switch (w.shape) {
    case Shape::Noise:
        return "is noise, whose samples never repeat";
    case Shape::Sweep:
    case Shape::LogSweep:
        return "is a sweep, whose frequency changes along the table";
    case Shape::Formula:
        return "is a formula, whose period (if any) is not known";
    default:
        return {};
    }
}

std::string RowsText(std::size_t rows, int rateHz) {
    return std::to_string(rows) + " rows (" + SecondsOfRows(rows, rateHz) + " s)";
}

} // namespace

std::size_t RepeatRows(const Waveshape& wave, int rateHz) {
    if (wave.periodic())
        return CountsMillionths(wave.frequency) ? PeriodRows(wave.frequency, rateHz) : 0;
    // A non-periodic channel with one of these shapes is taken as a constant level, repeating
    // every row.
    const bool constant = wave.shape == Shape::Dc || wave.shape == Shape::Sine ||
                          wave.shape == Shape::Square || wave.shape == Shape::Triangle ||
                          wave.shape == Shape::Sawtooth || wave.shape == Shape::Pulse;
    return constant ? 1 : 0;
}

std::string SecondsOfRows(std::size_t rows, int rateHz) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(rows) / rateHz);
    return buf;
}

WholePeriods WholePeriodRows(std::span<const Waveshape> channels, int rateHz) {
    std::uint64_t rows = 1;
    bool within = true;
    for (const Waveshape& w : channels) {
        if (!w.periodic()) continue;
        const std::uint64_t period = PeriodRows(w.frequency, rateHz);
        // Least common multiple, dividing before multiplying: periods of 25 and 40 give 25 / 5 *
        // 40 = 200.
        rows = rows / std::gcd(rows, period) * period;
        if (rows > kMaxGeneratedRows) {
            within = false;
            break;
        }
    }
    if (within) return {static_cast<std::size_t>(rows), true, 0};

    const double slowest = SlowestFrequency(channels);
    // Reached only when a periodic channel passed the limit, so slowest is above 0.
    const auto first = static_cast<std::size_t>(std::ceil(rateHz / slowest));
    // A worstOff of 1 exceeds any OffWhole, which is at most 0.5, so the first length tried
    // replaces it.
    WholePeriods best{first, false, 1};
    for (std::size_t r = first; r <= kMaxGeneratedRows; ++r) {
        double worst = 0;
        for (const Waveshape& w : channels) {
            if (!w.periodic()) continue;
            worst = std::max(worst, OffWhole(w.frequency, r, rateHz));
            if (worst >= best.worstOff) break;
        }
        // Strictly less, so of equally near lengths the shortest is kept.
        if (worst < best.worstOff) best = {r, false, worst};
    }
    return best;
}

std::size_t GeneratedRows(std::span<const Waveshape> channels, int rateHz,
                          const GeneratedLength& length) {
    const std::string limit = std::to_string(kMaxGeneratedRows);
    double rows = 0;
    switch (length.kind) {
    case GeneratedLength::Kind::Seconds:
        // Rounded half away from zero: 0.0125 s at 1000 Hz is 12.5, so 13 rows.
        rows = std::round(length.value * rateHz);
        break;
    case GeneratedLength::Kind::Periods: {
        const double slowest = SlowestFrequency(channels);
        if (slowest == 0)
            throw LengthError("a length in periods needs a channel with a period (sine, square, "
                              "triangle, sawtooth or pulse)",
                              0);
        // Periods count the slowest channel: 2 periods with a 50 Hz slowest channel at 1000 Hz
        // give 40 rows.
        rows = std::round(length.value * rateHz / slowest);
        break;
    }
    case GeneratedLength::Kind::WholePeriods: {
        for (std::size_t c = 0; c < channels.size(); ++c) {
            const std::string why = WithoutPeriod(channels[c]);
            // The first channel without a period is named, counted from 1.
            if (!why.empty())
                throw LengthError("whole periods need every channel to have a period or be "
                                  "constant: Ch " +
                                      std::to_string(c + 1) + " (" +
                                      std::string(ShapeName(channels[c].shape)) + ") " + why +
                                      "; give the length in seconds or periods",
                                  0);
        }
        if (SlowestFrequency(channels) == 0)
            throw LengthError("whole periods need a channel with a period (sine, square, "
                              "triangle, sawtooth or pulse)",
                              0);
        const WholePeriods whole = WholePeriodRows(channels, rateHz);
        // The nearest length goes into the error, with worstOff shown as a percent of a period.
        if (!whole.exact) {
            char off[64];
            std::snprintf(off, sizeof off, "%.2g", whole.worstOff * 100);
            throw LengthError("no length within " + limit +
                                  " rows ends every channel on a whole period; the nearest is " +
                                  RowsText(whole.rows, rateHz) +
                                  ", where every channel ends within " + off +
                                  "% of a period of its start",
                              whole.rows);
        }
        // Returned without the checks below: the exact multiple starts at 1 and is within the
        // limit by construction.
        return whole.rows;
    }
    }
    // Written negated so that a NaN length fails too.
    if (!(rows >= 1))
        throw LengthError("the length gives no row at " + std::to_string(rateHz) + " Hz", 1);
    if (rows > static_cast<double>(kMaxGeneratedRows))
        throw LengthError("the length gives more than " + limit + " rows", kMaxGeneratedRows);
    return static_cast<std::size_t>(rows);
}

} // namespace waveform
