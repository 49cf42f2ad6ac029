// Resampling is budgeted before its text is made: the figure covers what it
// makes, and a span no memory holds is refused before anything large exists.
#include "waveform/FileText.h"
#include "waveform/LoadError.h"
#include "waveform/Resample.h"
#include "waveform/Table.h"
#include "waveform/TimeAxis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace waveform {
namespace {

LoadedTable Load(const std::string& text) {
    return LoadTableText(text, "rec.tsv", {});
}

TEST(ResampleBudget, CoversTheTextAndLinesItMakes) {
    struct Case {
        const char* what;
        std::string text;
        int hz;
    };
    std::string threeChannels, shortValues;
    for (int i = 0; i < 10; ++i) {
        threeChannels += std::to_string(i * 0.01) + "\t0.1\t-2.7182818284590451\t1e-300\n";
        shortValues += std::to_string(i) + "\t1\n";
    }
    const Case cases[] = {
        {"three channels of long values", threeChannels, 8192},
        {"one channel of one digit", shortValues, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LoadedTable loaded = Load(c.text);
        const auto axis = FindTimeAxis(*loaded.table);
        ASSERT_TRUE(axis);
        const std::string made = ResampledText(*loaded.table, *axis, c.hz);
        const std::size_t lines =
            static_cast<std::size_t>(std::count(made.begin(), made.end(), '\n'));
        const std::uint64_t actual = made.size() + lines * sizeof(LineSpan);
        const std::uint64_t needs = ResampleNeeds(*loaded.table, *axis, c.hz);
        EXPECT_GE(needs, actual);
        EXPECT_LE(needs, 3 * actual) << "a budget far above the need refuses what fits";
    }
}

TEST(ResampleBudget, ASpanNoMemoryHoldsIsRefusedBeforeItIsMade) {
    // Eleven rows whose times reach a trillion seconds: 8 quadrillion rows at 8192 Hz.
    std::string text;
    for (int i = 0; i <= 10; ++i)
        text += std::to_string(i * 100'000'000'000.0) + "\t" + std::to_string(i % 3) + "\n";
    const LoadedTable loaded = Load(text);
    const auto axis = FindTimeAxis(*loaded.table);
    ASSERT_TRUE(axis);
    EXPECT_GT(ResampleNeeds(*loaded.table, *axis, 8192), std::uint64_t{1} << 50);
    try {
        ResampledTable(*loaded.table, *axis, 8192, "rec.tsv");
        FAIL() << "resampled";
    } catch (const LoadError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("is too large for memory (needs about "))
            << e.what();
    }
    // Times past any count of rows give the largest figure, not a wrapped one.
    const std::string far = "0\t1\n1e300\t2\n2e300\t3\n3e300\t1\n4e300\t2\n5e300\t3\n6e300\t1\n"
                            "7e300\t2\n8e300\t1\n";
    const LoadedTable farLoaded = Load(far);
    const auto farAxis = FindTimeAxis(*farLoaded.table);
    ASSERT_TRUE(farAxis);
    EXPECT_EQ(ResampleNeeds(*farLoaded.table, *farAxis, 8192), UINT64_MAX);
}

} // namespace
} // namespace waveform
