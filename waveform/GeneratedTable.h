#pragma once
// A table made of waveshapes instead of read from a file. It is a table like
// a loaded one (a text of tab-separated volts, a header line naming each
// column after its shape and left out of the rows), so the conversion, the
// warnings, the plot, Play and saving take it unchanged.
#include "waveform/GeneratedLength.h"
#include "waveform/StopToken.h"
#include "waveform/Table.h"
#include "waveform/Waveshape.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace waveform {

inline constexpr std::string_view kGeneratedName = "generated";

struct GenerateSettings {
    std::vector<Waveshape> channels; // 1 to 16
    int rateHz = 1000;
    GeneratedLength length;
};

// A formula that gives no number at a sample; what() names the channel
// ("Ch 2: position 5: division by zero at t = 0.02 s").
class SampleError : public std::runtime_error {
public:
    SampleError(std::size_t channel, const ExpressionError& e);
    std::size_t channel() const { return channel_; } // from 0
    std::size_t position() const { return position_; }

private:
    std::size_t channel_;
    std::size_t position_;
};

// Every sample printed with six decimals at most (a microvolt, far below a
// code's step), trailing zeros left out; at most 1e9 V either way.
// Writes into `out` and returns the characters written (at most 18).
std::size_t FormatVolts(double volts, char* out);

// The sample as FormatVolts prints it, in whole microvolts (rounded half
// away from zero, within +-1e9 V).
inline long long PrintedMicrovolts(double volts) {
    const double x = std::clamp(volts, -1e9, 1e9) * 1e6;
    const auto whole = static_cast<long long>(x); // toward zero, exactly
    const double rest = x - static_cast<double>(whole);
    return whole + (rest >= 0.5) - (rest <= -0.5);
}

// The table and its summary ("generated - 1000 Rows, 2 Cols"). Throws
// LengthError for a length that cannot be met, SampleError for a formula that
// gives no number at a sample, LoadError
// when the text would not fit in the memory left, Stopped once stop asks for
// it (looked at every 65536 rows).
LoadedTable GenerateTable(const GenerateSettings& settings, const StopToken& stop = {});

// The table's text alone (header line, then one line per row), for tests and
// the table above.
std::string GeneratedText(const GenerateSettings& settings, std::size_t rows,
                          const StopToken& stop = {});

} // namespace waveform
