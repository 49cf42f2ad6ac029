/*
 * Checks the min/max envelope over a buffer of interleaved 16-bit codes: each level folds kFold
 * entries of the one below, and range() must agree with a brute-force scan for any span and
 * channel. Random buffers of many lengths and channel counts are compared with BruteRange, a ramp
 * checks exact values, and the last test bounds the envelope's memory against the codes.
 */
#include "waveform/Envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using waveform::Envelope;
using waveform::ScanBuffer;

// Fills rows + pad scans with random codes but records only rows, so the pad scans lie beyond the
// recorded length and must be ignored.
ScanBuffer RandomBuffer(std::size_t rows, std::size_t channels, std::size_t pad,
                        std::mt19937& rng) {
    ScanBuffer b;
    b.channels = channels;
    b.rows = rows;
    b.codes.resize((rows + pad) * channels);
    std::uniform_int_distribution<int> code(0, 65535);
    for (auto& c : b.codes)
        c = static_cast<std::uint16_t>(code(rng));
    return b;
}

std::pair<std::uint16_t, std::uint16_t> BruteRange(const ScanBuffer& b, std::size_t ch,
                                                   std::size_t begin, std::size_t end) {
    // Starting from the extremes lets the first scan set both; an empty span would return (0xFFFF,
    // 0).
    std::uint16_t lo = 0xFFFF, hi = 0;
    for (std::size_t s = begin; s < end; ++s) {
        lo = std::min(lo, b.codes[s * b.channels + ch]);
        hi = std::max(hi, b.codes[s * b.channels + ch]);
    }
    return {lo, hi};
}

struct Shape {
    // levels is how many envelope levels the length must give: 1 row gives none, and 17 rows give
    // two, 16 and 256 scans wide.
    std::size_t rows, channels, levels;
};

// Lengths around the fold's powers (16, 256, 4096), with padding scans that must
// not count; then every channel count the fold has a loop of its own for, and
// one beyond them.
const Shape kShapes[] = {
    {1, 1, 0},    {2, 3, 1},    {15, 2, 1},    {16, 1, 1},    {17, 16, 2},   {255, 5, 2},
    {256, 8, 2},  {257, 1, 3},  {4095, 2, 3},  {4096, 16, 3}, {4097, 3, 4},  {70001, 2, 5},
    {1000, 4, 3}, {1000, 6, 3}, {1000, 7, 3},  {1000, 9, 3},  {1000, 10, 3}, {1000, 11, 3},
    {999, 12, 3}, {999, 13, 3}, {1001, 14, 3}, {1001, 15, 3}, {1001, 17, 3}, {1001, 24, 3},
};

class EnvelopeShapes : public testing::TestWithParam<Shape> {};

TEST_P(EnvelopeShapes, EveryLevelFoldsSixteenOfTheOneBelow) {
    const Shape& shape = GetParam();
    // Seeding from the shape makes each case draw the same codes on every run.
    std::mt19937 rng(static_cast<unsigned>(shape.rows * 31 + shape.channels));
    const ScanBuffer buffer = RandomBuffer(shape.rows, shape.channels, 19, rng);
    const Envelope env(buffer);
    ASSERT_EQ(env.levels().size(), shape.levels);
    std::size_t span = 1;
    for (const Envelope::Level& level : env.levels()) {
        span *= Envelope::kFold;
        ASSERT_EQ(level.span, span);
        // Entries round up: 17 rows at a span of 16 give 2 entries, the second covering scan 16
        // alone.
        ASSERT_EQ(level.entries, (shape.rows + span - 1) / span);
        for (std::size_t e = 0; e < level.entries; ++e)
            for (std::size_t ch = 0; ch < shape.channels; ++ch) {
                const auto [lo, hi] =
                    BruteRange(buffer, ch, e * span, std::min(shape.rows, (e + 1) * span));
                ASSERT_EQ(level.min[e * shape.channels + ch], lo) << "entry " << e << " ch " << ch;
                ASSERT_EQ(level.max[e * shape.channels + ch], hi) << "entry " << e << " ch " << ch;
            }
    }
    // The top level must hold a single entry covering every row.
    if (!env.levels().empty()) {
        EXPECT_EQ(env.levels().back().entries, 1u);
    }
}

TEST_P(EnvelopeShapes, RangeOfAnySpanMatchesBruteForce) {
    const Shape& shape = GetParam();
    std::mt19937 rng(static_cast<unsigned>(shape.rows * 7 + shape.channels));
    const ScanBuffer buffer = RandomBuffer(shape.rows, shape.channels, 0, rng);
    const Envelope env(buffer);
    // Both ends are drawn from 0 to rows - 1 and sorted, so range gets a half-open span of at
    // least one scan.
    std::uniform_int_distribution<std::size_t> pos(0, shape.rows - 1);
    for (int i = 0; i < 300; ++i) {
        std::size_t a = pos(rng), b = pos(rng);
        if (a > b) std::swap(a, b);
        // Cycling the channel with i tests every channel.
        const std::size_t ch = static_cast<std::size_t>(i) % shape.channels;
        ASSERT_EQ(env.range(buffer, ch, a, b + 1), BruteRange(buffer, ch, a, b + 1))
            << "scans " << a << " to " << b << ", ch " << ch;
    }
    EXPECT_EQ(env.range(buffer, 0, 0, shape.rows), BruteRange(buffer, 0, 0, shape.rows));
}

INSTANTIATE_TEST_SUITE_P(Lengths, EnvelopeShapes, testing::ValuesIn(kShapes));

TEST(Envelope, SmoothSignalCoarseEntriesSpanTheirScans) {
    // A ramp: each entry's min and max are its first and last scan.
    ScanBuffer b;
    b.channels = 1;
    b.rows = 5000;
    for (std::size_t s = 0; s < b.rows; ++s)
        b.codes.push_back(static_cast<std::uint16_t>(s * 13));
    const Envelope env(b);
    const Envelope::Level& l1 = env.levels()[1];
    // Level 1 spans 256 scans, so its entry 2 covers scans 512 to 767, and a rising ramp gives
    // 512*13 and 767*13; 5000*13 = 65000 still fits in 16 bits.
    EXPECT_EQ(l1.min[2], 512 * 13);
    EXPECT_EQ(l1.max[2], 767 * 13);
    const auto [lo, hi] = env.range(b, 0, 300, 4000);
    EXPECT_EQ(lo, 300 * 13);
    // range is half-open, so 300 to 4000 covers scans 300 to 3999.
    EXPECT_EQ(hi, 3999 * 13);
}

TEST(Envelope, MemoryIsAboutAnEighthOfTheCodes) {
    std::mt19937 rng(5);
    const ScanBuffer b = RandomBuffer(100000, 16, 0, rng);
    const Envelope env(b);
    const double share = static_cast<double>(env.memoryBytes()) /
                         static_cast<double>(b.codes.size() * sizeof(std::uint16_t));
    // Levels of 1/16, 1/256 and so on of the codes, each holding a min and a max, come to 2/16 +
    // 2/256 + … = 2/15, about 0.133 of the codes.
    EXPECT_LE(share, 0.15);
    EXPECT_GE(share, 0.125);
}

} // namespace
