#pragma once
// One generated channel: its shape and levels, and the closed formula of its
// samples (the README of this folder states each one).
#include "waveform/Expression.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace waveform {

enum class Shape { Sine, Square, Triangle, Sawtooth, Dc, Pulse, Noise, Sweep, LogSweep, Formula };

// "sine", "square", ... as the command line spells them and columns are named.
std::string_view ShapeName(Shape shape);
std::optional<Shape> ShapeFromName(std::string_view name);

struct Waveshape {
    Shape shape = Shape::Sine;
    // The low and high levels in volts: amplitude (peak to peak) high - low,
    // offset (low + high) / 2. DC plays the offset.
    double low = -1;
    double high = 1;
    double frequency = 0;    // Hz; a sweep's start
    double endFrequency = 0; // Hz; a sweep's end
    double phaseDegrees = 0; // where in its period sample 0 lies
    double duty = 0.5;       // square: the part of each period at the high level
    double width = 0;        // pulse: seconds at the high level from each period's start
    bool falling = false;    // sawtooth: from high to low
    std::uint64_t seed = 1;  // noise
    std::optional<Expression> formula;

    double amplitude() const { return high - low; }
    double offset() const { return (low + high) / 2; }
    // Whether its samples repeat with 1/frequency (sine, square, triangle,
    // sawtooth, pulse).
    bool periodic() const;
};

// Sample n of the channel at rateHz in a table of `rows` rows (a sweep spans
// the table). Throws ExpressionError for a formula that gives no number there.
double SampleVolts(const Waveshape& wave, std::size_t n, double rateHz, std::size_t rows);

// Samples start, start + 1, ... into out: each the very value SampleVolts
// gives, the work that does not change from sample to sample done once.
// Throws ExpressionError for the first of them that gives no number.
void SampleBlock(const Waveshape& wave, std::size_t start, std::span<double> out, double rateHz,
                 std::size_t rows);

// The noise's uniform number in [0, 1) for sample n: splitmix64's output
// number n + 1 from the seed, its top 53 bits.
double NoiseFraction(std::uint64_t seed, std::size_t n);

} // namespace waveform
