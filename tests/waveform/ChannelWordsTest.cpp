/*
 * Checks the channel-word parser: a semicolon-separated list of channels, each a shape followed by
 * frequency, level and option words, read into channel records. When the words cannot be read, a
 * WordError must name the channel counted from 1, the word it stopped at and what it expected. The
 * cases cover every shape and unit suffix, the low and high levels derived from amplitude and
 * offset, and the limit of sixteen channels.
 */
#include "waveform/ChannelWords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using waveform::ParseChannels;
using waveform::Shape;
using waveform::WordError;

TEST(Channels, ReadsTheExampleChannels) {
    const auto ch = ParseChannels("sine 50Hz 4Vpp +5V; square 10Hz 0V..5V duty 25%; dc 2.5V");
    ASSERT_EQ(ch.size(), 3u);
    EXPECT_EQ(ch[0].shape, Shape::Sine);
    EXPECT_EQ(ch[0].frequency, 50);
    EXPECT_EQ(ch[0].low, 3);
    // 4Vpp around +5V puts low at 5 - 2 = 3 and high at 5 + 2 = 7.
    EXPECT_EQ(ch[0].high, 7);
    EXPECT_EQ(ch[1].shape, Shape::Square);
    EXPECT_EQ(ch[1].low, 0);
    EXPECT_EQ(ch[1].high, 5);
    // A 25% duty is kept as the fraction 0.25.
    EXPECT_EQ(ch[1].duty, 0.25);
    EXPECT_EQ(ch[2].shape, Shape::Dc);
    EXPECT_EQ(ch[2].offset(), 2.5);
}

TEST(Channels, ReadsEveryShapeAndUnit) {
    const auto ch = ParseChannels(
        "triangle 1.5kHz 500mVpp -1V 90deg; sawtooth 8Hz falling; pulse 20Hz 0V..3.3V width 2ms; "
        "noise -1V..1V seed 42; sweep 10Hz..1kHz; logsweep 20Hz..20kHz 180deg; "
        "expr 2.5 + 2*sin(2*pi*50*t);");
    ASSERT_EQ(ch.size(), 7u);
    EXPECT_EQ(ch[0].frequency, 1500);
    // 500mVpp around -1V reaches 0.25 V to each side, giving -1.25 and -0.75; DOUBLE_EQ allows for
    // rounding in the decimal reading.
    EXPECT_DOUBLE_EQ(ch[0].low, -1.25);
    EXPECT_DOUBLE_EQ(ch[0].high, -0.75);
    EXPECT_EQ(ch[0].phaseDegrees, 90);
    EXPECT_TRUE(ch[1].falling);
    EXPECT_EQ(ch[1].low, -1); // 2 Vpp around 0 V unless told
    // The 2ms width is held in seconds, as 0.002.
    EXPECT_DOUBLE_EQ(ch[2].width, 0.002);
    EXPECT_EQ(ch[2].high, 3.3);
    EXPECT_EQ(ch[3].seed, 42u);
    EXPECT_EQ(ch[4].endFrequency, 1000);
    EXPECT_EQ(ch[5].shape, Shape::LogSweep);
    EXPECT_EQ(ch[5].endFrequency, 20000);
    ASSERT_TRUE(ch[6].formula);
    // At t = 0 the formula gives 2.5 + 2*sin(0) = 2.5.
    EXPECT_DOUBLE_EQ((*ch[6].formula)(0), 2.5);
}

struct Mistake {
    const char* words;
    std::size_t channel;
    const char* word;
    const char* expected;
};

class Mistakes : public testing::TestWithParam<Mistake> {};

TEST_P(Mistakes, NameTheWordAndWhatWasExpected) {
    const Mistake& m = GetParam();
    try {
        ParseChannels(m.words);
        // FAIL ends the case when the words parse without throwing.
        FAIL() << m.words << " was read";
    } catch (const WordError& e) {
        EXPECT_EQ(e.channel(), m.channel) << e.what();
        EXPECT_EQ(e.word(), m.word) << e.what();
        const std::string what = e.what();
        // The message must quote the word as cannot read 'word' and also contain the expected
        // phrase.
        EXPECT_NE(what.find("cannot read '" + std::string(m.word) + "'"), std::string::npos)
            << what;
        EXPECT_NE(what.find(m.expected), std::string::npos) << what;
    }
}

// An empty channel, as in 'dc 1V; ; dc 2V', fails at its own place with an empty word, just as an
// empty text fails at channel 1.
INSTANTIATE_TEST_SUITE_P(
    Channels, Mistakes,
    testing::Values(Mistake{"sine 50Hz; sqare 10Hz", 2, "sqare", "expected a shape: sine"},
                    Mistake{"sine 10Hx", 1, "10Hx", "expected a frequency (50Hz"},
                    Mistake{"sine", 1, "sine", "a frequency after it"},
                    Mistake{"square 10Hz duty 150%", 1, "150%", "a duty of 0% to 100%"},
                    Mistake{"sine 10Hz duty 20%", 1, "duty", "only for a square"},
                    Mistake{"sine 10Hz 0V..5V 4Vpp", 1, "4Vpp", "no amplitude after levels"},
                    Mistake{"sine 10Hz 0V..5X", 1, "0V..5X", "levels (0V..5V)"},
                    Mistake{"sweep 10Hz", 1, "sweep", "a sweep's frequencies"},
                    Mistake{"dc 1V; ; dc 2V", 2, "", "expected a shape"},
                    Mistake{"", 1, "", "expected a shape"},
                    Mistake{"noise seed x", 1, "x", "a whole number after 'seed'"},
                    Mistake{"dc 5Hz", 1, "dc", "no frequency"},
                    Mistake{"expr 1 + foo", 1, "foo", "position 5: unknown name 'foo'"},
                    Mistake{"expr (1 + t", 1, "(1", "'(' without its ')'"},
                    Mistake{"pulse 10Hz width 200ms", 1, "width", "no longer than the period"}));

TEST(Channels, TakesSixteenChannelsAtMost) {
    std::string words;
    for (int i = 0; i < 16; ++i)
        words += "dc 1V;";
    // A trailing ';' after the sixteenth channel adds no seventeenth; one more real channel is
    // reported as channel 17.
    EXPECT_EQ(ParseChannels(words).size(), 16u);
    try {
        ParseChannels(words + "dc 2V");
        FAIL();
    } catch (const WordError& e) {
        EXPECT_EQ(e.channel(), 17u);
        EXPECT_NE(std::string(e.what()).find("at most 16 channels"), std::string::npos);
    }
}

} // namespace
