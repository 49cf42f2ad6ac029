// The process callback's work without a server: frames from the queue of
// scans, the wait for a full queue at a stream's start, underruns.
#include "soundout/FrameSource.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using soundout::ClockMode;
using soundout::FrameSource;
using soundout::kOutputs;
using soundout::Scan;
using soundout::ScanRing;

// The rate every test renders at.
constexpr double kServerHz = 48000;

// kOutputs buffers of frames each, rendered period by period.
struct Outputs {
    // Every frame starts at -9 so any frame Render leaves unwritten stands out; pointers holds
    // each buffer's start.
    explicit Outputs(std::uint32_t frames) : frames(frames) {
        for (auto& buffer : buffers)
            buffer.assign(frames, -9.0f);
        for (std::size_t i = 0; i < pointers.size(); ++i)
            pointers[i] = buffers[i].data();
    }
    std::uint32_t frames;
    std::array<std::vector<float>, kOutputs> buffers;
    std::array<float*, kOutputs> pointers{};
};

// Output 0 gets value and output 1 its negation, so the two can be told apart; other samples keep
// their default.
Scan MakeScan(float value, double rateHz, bool first = false) {
    Scan scan;
    scan.samples[0] = value;
    scan.samples[1] = -value;
    scan.rateHz = rateHz;
    scan.firstOfStream = first;
    return scan;
}

// 48000 / 12000 = 4 frames a scan, so the 5 scans fill frames 0-19 and frames 20-23 hold the
// fifth: min(frame / 4, 4) picks the scan.
TEST(FrameSource, HoldShowsEachScanForItsShareOfFrames) {
    // 12000 Hz into 48000 Hz: every scan holds 4 frames.
    ScanRing<Scan> ring(64);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(ring.Push(MakeScan(0.1f * static_cast<float>(i + 1), 12000, i == 0)));
    FrameSource source(ClockMode::Hold, kServerHz);
    Outputs out(24);
    source.Render(ring, out.pointers, out.frames, 1);
    for (std::uint32_t frame = 0; frame < 24; ++frame) {
        const float expected = 0.1f * static_cast<float>(std::min(frame / 4, 4u) + 1);
        EXPECT_FLOAT_EQ(out.buffers[0][frame], expected) << frame;
        EXPECT_FLOAT_EQ(out.buffers[1][frame], -expected) << frame;
        // Outputs the scan leaves unset are written as 0, not left at -9.
        EXPECT_EQ(out.buffers[2][frame], 0.0f) << frame;
    }
    EXPECT_EQ(source.ScansPlayed(), 5u);
    EXPECT_EQ(source.Underruns(), 0u) << "the end of a stream is no underrun";
}

// At 4 frames a scan the line from 0 to 0.4 rises 0.1 a frame; with no next scan, the outputs hold
// 0.4.
TEST(FrameSource, LinearDrawsTheLineToTheNextScanAndHoldsTheLast) {
    ScanRing<Scan> ring(64);
    ASSERT_TRUE(ring.Push(MakeScan(0.0f, 12000, true)));
    ASSERT_TRUE(ring.Push(MakeScan(0.4f, 12000)));
    FrameSource source(ClockMode::Linear, kServerHz);
    Outputs out(8);
    source.Render(ring, out.pointers, out.frames, 1);
    const float expected[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.4f, 0.4f, 0.4f};
    for (std::uint32_t frame = 0; frame < 8; ++frame)
        EXPECT_NEAR(out.buffers[0][frame], expected[frame], 1e-6) << frame;
}

// Server and scan rate are equal, so each scan takes one frame. The first period plays nothing and
// outputs 0; the second plays 0.5 then 0.6 and holds 0.6 for the last two frames.
TEST(FrameSource, AStreamWaitsOnePeriodForAFullQueueThenPlays) {
    ScanRing<Scan> ring(64);
    ASSERT_TRUE(ring.Push(MakeScan(0.5f, 48000, true)));
    FrameSource source(ClockMode::Hold, kServerHz);
    Outputs out(4);
    source.Render(ring, out.pointers, out.frames, 3);
    EXPECT_EQ(out.buffers[0][0], 0.0f) << "a stream starts with a full queue";
    EXPECT_EQ(source.ScansPlayed(), 0u);
    ASSERT_TRUE(ring.Push(MakeScan(0.6f, 48000)));
    source.Render(ring, out.pointers, out.frames, 3);
    EXPECT_FLOAT_EQ(out.buffers[0][0], 0.5f) << "but waits one period at most";
    EXPECT_FLOAT_EQ(out.buffers[0][1], 0.6f);
    EXPECT_FLOAT_EQ(out.buffers[0][3], 0.6f) << "the outputs hold the last scan";
}

// 24000 Hz gives 2 frames a scan: the first 10-frame period plays 2 frames and runs dry for 8,
// which becomes one underrun with an 8-frame gap once the next scan plays. A scan marked first of
// its stream starts afresh and adds no underrun.
TEST(FrameSource, ADryQueueDuringAStreamIsOneUnderrunWithItsGap) {
    ScanRing<Scan> ring(64);
    ASSERT_TRUE(ring.Push(MakeScan(0.5f, 24000, true)));
    FrameSource source(ClockMode::Hold, kServerHz);
    Outputs out(10);
    source.Render(ring, out.pointers, out.frames, 1); // 2 frames played, 8 dry
    ASSERT_TRUE(ring.Push(MakeScan(0.7f, 24000)));
    source.Render(ring, out.pointers, out.frames, 1);
    EXPECT_FLOAT_EQ(out.buffers[0][0], 0.7f);
    EXPECT_EQ(source.Underruns(), 1u);
    EXPECT_EQ(source.LongestGapFrames(), 8u);
    ASSERT_TRUE(ring.Push(MakeScan(0.2f, 24000, true)));
    source.Render(ring, out.pointers, out.frames, 1);
    EXPECT_EQ(source.Underruns(), 1u) << "a new stream after a pause is no underrun";
    EXPECT_EQ(source.ScansPlayed(), 3u);
    EXPECT_EQ(source.Periods(), 3u);
}

// Capacity 4: four pushes succeed and a fifth is refused. Three rounds carry the positions past
// the end of the storage; Peek shows the oldest without removing it and gives null once the ring
// is empty.
TEST(ScanRing, KeepsOrderAcrossTheWrapAndRefusesWhenFull) {
    ScanRing<int> ring(4);
    int out = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(ring.Push(round * 10 + i));
        EXPECT_FALSE(ring.Push(99));
        EXPECT_EQ(ring.Size(), 4u);
        ASSERT_NE(ring.Peek(), nullptr);
        EXPECT_EQ(*ring.Peek(), round * 10);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(ring.Pop(out));
            EXPECT_EQ(out, round * 10 + i);
        }
        EXPECT_FALSE(ring.Pop(out));
        EXPECT_EQ(ring.Peek(), nullptr);
    }
}

} // namespace
