/*
 * Computes a generated channel's volts from the sample index, rate and the table's row count
 * alone, so any sample can be computed on its own. Periodic shapes go through PeriodFraction,
 * sweeps through SweepCycles and formulas through their Expression. SampleBlock does the per-block
 * work once and otherwise calls SampleVolts.
 */
#include "waveform/Waveshape.h"

#include <array>
#include <cmath>
#include <numbers>

namespace waveform {

namespace {

constexpr std::array<std::string_view, 10> kNames{
    "sine", "square", "triangle", "sawtooth", "dc", "pulse", "noise", "sweep", "logsweep", "expr"};

// Where sample n lies in its period, in [0, 1), counted from phase 0. The
// whole periods are taken out before dividing by the rate, so a sample that
// lies exactly on an edge (50 Hz at 1000 Hz, n = 20) is seen there.
double PeriodFraction(const Waveshape& w, std::size_t n, double rateHz) {
    const double turn = std::fmod(w.phaseDegrees, 360.0) / 360.0;
    const double x = w.frequency * static_cast<double>(n);
    // At 50 Hz and 1000 Hz, n = 25: x = 1250, less 1000, over 1000 gives 0.25 of a period.
    double cycles = (x - std::floor(x / rateHz) * rateHz) / rateHz + turn;
    cycles -= std::floor(cycles);
    // Taking the floor off a tiny negative number can round to exactly 1, which is folded back to
    // 0.
    return cycles >= 1 ? 0 : cycles;
}

// The cycles a sweep has run at t seconds, with what depends only on the
// table worked out once.
class SweepCycles {
public:
    SweepCycles(const Waveshape& w, double seconds)
        : linear_(w.shape == Shape::Sweep || w.frequency == w.endFrequency), f0_(w.frequency),
          rise_(w.endFrequency - w.frequency), seconds_(seconds), twoSeconds_(2 * seconds) {
        if (linear_) return;
        logK_ = std::log(w.endFrequency / w.frequency);
        scale_ = f0_ * seconds / logK_;
    }
    double operator()(double t) const {
        // The integral of a frequency rising straight from f0 to the end over seconds_: 100 to 300
        // Hz over 1 s has run 200 cycles at t = 1.
        if (linear_) return f0_ * t + rise_ * t * t / twoSeconds_;
        // The integral of f0 times the end-to-start ratio raised to t / seconds_, with expm1
        // keeping it exact near t = 0. 100 to 1000 Hz over 1 s gives about 43.43 x 9 = 390.9
        // cycles at t = 1.
        return scale_ * std::expm1(t / seconds_ * logK_);
    }

private:
    bool linear_;
    double f0_, rise_, seconds_, twoSeconds_;
    double logK_ = 0, scale_ = 0;
};

// A sweep's sample at n: the cycles' place in the period, its sine.
double SweepSample(const Waveshape& w, const SweepCycles& sweep, std::size_t n, double rateHz) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    double cycles = sweep(static_cast<double>(n) / rateHz) + w.phaseDegrees / 360.0;
    cycles -= std::floor(cycles);
    return w.offset() + w.amplitude() / 2 * std::sin(kTwoPi * cycles);
}

} // namespace

std::string_view ShapeName(Shape shape) {
    return kNames[static_cast<std::size_t>(shape)];
}

std::optional<Shape> ShapeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Shape>(i);
    return std::nullopt;
}

bool Waveshape::periodic() const {
    switch (shape) {
    case Shape::Sine:
    case Shape::Square:
    case Shape::Triangle:
    case Shape::Sawtooth:
    case Shape::Pulse:
        return frequency > 0;
    default:
        return false;
    }
}

void SampleBlock(const Waveshape& w, std::size_t start, std::span<double> out, double rateHz,
                 std::size_t rows) {
    switch (w.shape) {
    case Shape::Sweep:
    case Shape::LogSweep: {
        // The sweep spans the whole table, rows / rateHz seconds, not just this block.
        const SweepCycles sweep(w, static_cast<double>(rows) / rateHz);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = SweepSample(w, sweep, start + i, rateHz);
        return;
    }
    case Shape::Formula:
        if (w.formula) {
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] = static_cast<double>(start + i) / rateHz;
            w.formula->evaluate(out);
            return;
        }
        // Without a formula, falls to SampleVolts, which gives 0 V.
        break;
    default:
        break;
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = SampleVolts(w, start + i, rateHz, rows);
}

double NoiseFraction(std::uint64_t seed, std::size_t n) {
    std::uint64_t z = seed + (static_cast<std::uint64_t>(n) + 1) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits times 2^-53 fit a double exactly, giving a number in [0, 1).
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

double SampleVolts(const Waveshape& w, std::size_t n, double rateHz, std::size_t rows) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    switch (w.shape) {
    case Shape::Sine:
        return w.offset() + w.amplitude() / 2 * std::sin(kTwoPi * PeriodFraction(w, n, rateHz));
    case Shape::Square:
        return PeriodFraction(w, n, rateHz) < w.duty ? w.high : w.low;
    case Shape::Triangle: {
        const double p = PeriodFraction(w, n, rateHz);
        // Rises from low to high over the first half period and falls back over the second, so p =
        // 0.25 gives the offset.
        return w.low + w.amplitude() * (p < 0.5 ? 2 * p : 2 - 2 * p);
    }
    case Shape::Sawtooth: {
        const double p = PeriodFraction(w, n, rateHz);
        return w.falling ? w.high - w.amplitude() * p : w.low + w.amplitude() * p;
    }
    case Shape::Dc:
        return w.offset();
    case Shape::Pulse:
        // width * frequency is the pulse's part of the period: 1 ms at 100 Hz is 0.1.
        return PeriodFraction(w, n, rateHz) < w.width * w.frequency ? w.high : w.low;
    case Shape::Noise:
        return w.low + w.amplitude() * NoiseFraction(w.seed, n);
    case Shape::Sweep:
    case Shape::LogSweep:
        return SweepSample(w, SweepCycles(w, static_cast<double>(rows) / rateHz), n, rateHz);
    case Shape::Formula:
        return w.formula ? (*w.formula)(static_cast<double>(n) / rateHz) : 0.0;
    }
    return 0;
}

} // namespace waveform
