// A block of samples computed at once is, sample for sample, the value of
// the closed formula one sample at a time, and refuses where it does.
#include "waveform/ChannelWords.h"
#include "waveform/Expression.h"
#include "waveform/Waveshape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using waveform::Expression;
using waveform::ExpressionError;

// SampleBlock fills the block from sample index start onwards. Each entry must equal SampleVolts
// for the same index bit for bit, because ASSERT_EQ compares the doubles exactly.
TEST(SampleBlock, EveryShapeGivesEachSamplesOwnValue) {
    const auto channels = waveform::ParseChannels(
        "sine 50Hz 4Vpp +5V; square 10Hz 0V..5V duty 25%; triangle 7Hz -3V..3V; sawtooth 3Hz "
        "falling; dc 2.5V; pulse 20Hz 0V..3.3V width 2ms; noise seed 7; sweep 1Hz..400Hz 90deg; "
        "logsweep 1Hz..400Hz; logsweep 5Hz..5Hz; expr 2.5 + 2*sin(2*pi*50*t) - t^2/(1 + t)");
    const double rate = 4096;
    // start 12345 plus 4096 samples covers indices 12345 to 16440, which lies inside the 20000
    // rows passed to both functions.
    const std::size_t rows = 20000, start = 12345;
    std::vector<double> block(4096);
    for (const auto& w : channels) {
        waveform::SampleBlock(w, start, block, rate, rows);
        for (std::size_t i = 0; i < block.size(); ++i)
            ASSERT_EQ(block[i], waveform::SampleVolts(w, start + i, rate, rows))
                << waveform::ShapeName(w.shape) << " sample " << start + i;
    }
}

// One time goes through the call operator and several go through evaluate on the whole block. The
// result is the ExpressionError message, or an empty string when nothing is refused.
std::string Refusal(const Expression& e, std::vector<double> times) {
    try {
        if (times.size() == 1)
            e(times[0]);
        else
            e.evaluate(times);
    } catch (const ExpressionError& error) {
        return error.what();
    }
    return {};
}

TEST(ExpressionBlock, RefusesAtItsFirstTimeWithoutANumber) {
    struct Case {
        const char* formula;
        std::vector<double> times;
        const char* refusal;
    };
    const Case cases[] = {
        {"1/(t - 0.5)", {0, 0.25, 0.5, 0.75}, "position 2: division by zero at t = 0.5 s"},
        // Two failures in one block: the earlier time's, not the earlier step's
        // (the log fails at 0.1 s).
        {"log(t - 0.2) + 1/(t - 0.25)",
         {0.75, 0.25, 0.1},
         "position 17: division by zero at t = 0.25 s"},
        {"sqrt(1 - t)", {0, 1, 2}, "position 1: 'sqrt' gives no number at t = 2 s"},
        {"2^(1000*t)", {0, 0.5, 2}, "position 2: '^' gives no number at t = 2 s"},
        {"exp(1000*t)", {0, 1}, "position 1: 'exp' gives no number at t = 1 s"},
        {"t*2", {1, 2, 3}, ""},
    };
    for (const Case& c : cases) {
        const Expression e = Expression::Parse(c.formula);
        EXPECT_EQ(Refusal(e, c.times), c.refusal) << c.formula;
        std::string first;
        // Each time is evaluated alone, in list order, and only the first non-empty refusal is
        // kept. The block's refusal must therefore be the one for the earliest listed time that
        // fails by itself.
        for (const double t : c.times)
            if (first.empty()) first = Refusal(e, {t});
        EXPECT_EQ(first, c.refusal) << c.formula << ", one time at a time";
    }
}

} // namespace
