#pragma once
// How many rows a generated table has: a time, a number of periods, or the
// shortest length at which every channel ends on a whole number of periods.
#include "waveform/Waveshape.h"

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>

namespace waveform {

inline constexpr std::size_t kMaxGeneratedRows = 10'000'000;

struct GeneratedLength {
    enum class Kind { Seconds, Periods, WholePeriods };
    Kind kind = Kind::Seconds;
    double value = 1; // seconds or periods; unused for whole periods
};

// A length that cannot be met; what() says why, and the nearest length that
// can (`nearestRows`, 0 when there is none).
class LengthError : public std::runtime_error {
public:
    LengthError(const std::string& reason, std::size_t nearestRows)
        : std::runtime_error(reason), nearestRows_(nearestRows) {}
    std::size_t nearestRows() const { return nearestRows_; }

private:
    std::size_t nearestRows_;
};

struct WholePeriods {
    std::size_t rows = 0; // exact, or the nearest within the limit
    bool exact = false;
    double worstOff = 0; // the farthest any channel ends from a whole period, in periods
};

// Frequencies are taken to a millionth of a hertz. Rows is the least common
// multiple of every periodic channel's period in rows; past kMaxGeneratedRows
// it is the length from one period of the slowest channel on whose channels
// end nearest to whole periods.
WholePeriods WholePeriodRows(std::span<const Waveshape> channels, int rateHz);

// The rows after which the channel's samples repeat exactly: 1 for a constant
// level, the rows of its period (see WholePeriodRows) for a channel with a
// period whose frequency counts whole millionths of a hertz, 0 otherwise
// (noise, sweeps, formulas, a frequency such as 1/3 Hz).
std::size_t RepeatRows(const Waveshape& wave, int rateHz);

// rows / rateHz seconds, printed so that a length in seconds of that text
// gives the same rows back (nine significant digits).
std::string SecondsOfRows(std::size_t rows, int rateHz);

// The rows for the length; throws LengthError for a length of no rows, over
// kMaxGeneratedRows, periods without a periodic channel, whole periods with a
// channel that has no period (noise, a sweep, a formula) or whole periods that
// do not exist within the limit.
std::size_t GeneratedRows(std::span<const Waveshape> channels, int rateHz,
                          const GeneratedLength& length);

} // namespace waveform
