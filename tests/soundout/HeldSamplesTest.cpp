// The library itself, called as the player calls it: the samples a recorder
// gets from its ports are the volts of the codes over the full scale, held for
// each scan's duration (or interpolated when TALVEX_JACK_CLOCK=linear), for
// every board range, 1, 2 and 16 channels and two board rates.
#include "SoundFixture.h"
#include "talvex/TALVEX.h"
#include "waveform/BoardRange.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace soundtest {
namespace {

// The volts that map to full scale, matching the "10" put in TALVEX_JACK_FULL_SCALE below, so an
// expected sample is CodeToVolts divided by 10.
constexpr double kFullScaleVolts = 10;
// Each stream has 60 scans and is sent 20 scans to a block, so PlayBlocks makes three
// DACOutputProcess calls per stream.
constexpr std::size_t kScans = 60;
constexpr std::size_t kBlockScans = 20;

// Read again at each call; only the exact value "linear" makes the test expect interpolation, and
// an unset or other value means held samples.
bool Linear() {
    const char* mode = std::getenv("TALVEX_JACK_CLOCK");
    return mode && std::string_view(mode) == "linear";
}

class HeldSamples : public SoundFixture {
protected:
    // The variables are set only once the recorder has joined, so the library's first call finds
    // the server, the ports and the full scale; when the server or recorder failed it returns
    // early and SetUp then fails every test.
    static void SetUpTestSuite() {
        SoundFixture::SetUpTestSuite();
        if (!recorder_ || !recorder_->Open()) return;
        setenv("TALVEX_JACK_SERVER", server_->Name().c_str(), 1);
        setenv("TALVEX_JACK_PORTS", recorder_->PortList().c_str(), 1);
        setenv("TALVEX_JACK_FULL_SCALE", "10", 1);
    }
};

// Codes that differ from scan to scan and channel to channel; the last scan
// differs from the first, so a stream's start is never mistaken for the
// previous stream's held end.
std::vector<std::uint16_t> Codes(std::size_t channels, unsigned seed) {
    // Example: seed 1, scan 0, channel 0 gives 1000 + 5003 = 6003, scan 1 adds 997 (7000), and
    // channel 1 adds 3301; sums above 65535 wrap modulo 65536 in the cast.
    std::vector<std::uint16_t> codes(kScans * channels);
    for (std::size_t scan = 0; scan < kScans; ++scan)
        for (std::size_t c = 0; c < channels; ++c)
            codes[scan * channels + c] =
                static_cast<std::uint16_t>(1000 + seed * 5003 + scan * 997 + c * 3301);
    return codes;
}

// The count passed is in samples, scans times channels, and the last block is shorter when the
// codes do not fill it; the first nonzero status stops the loop and is returned.
std::uint32_t PlayBlocks(std::span<const std::uint16_t> codes, std::size_t channels,
                         double rateHz) {
    for (std::size_t first = 0; first < codes.size(); first += kBlockScans * channels) {
        const std::size_t count = std::min(kBlockScans * channels, codes.size() - first);
        if (const auto status = DACOutputProcess(0, &rateHz, static_cast<std::uint32_t>(count),
                                                 codes.data() + first))
            return status;
    }
    return 0;
}

TEST_F(HeldSamples, EveryRangeChannelCountAndRate) {
    unsigned seed = 0;
    for (int range = 0; range < waveform::kRangeCount; ++range) {
        for (std::size_t channels : {1u, 2u, 16u}) {
            for (int rate : {1000, 8192}) {
                SCOPED_TRACE("range " + std::to_string(range) + ", " + std::to_string(channels) +
                             " channels, " + std::to_string(rate) + " Hz");
                // The seed rises for every combination, so no stream repeats the codes of the one
                // before it.
                const auto codes = Codes(channels, ++seed);
                const auto volts = [&](std::size_t scan, std::size_t c) {
                    // Inputs at or above the channel count are expected to stay at 0.
                    if (c >= channels) return 0.0f;
                    return static_cast<float>(
                        waveform::CodeToVolts(codes[scan * channels + c], range) / kFullScaleVolts);
                };
                // Taken before the board calls, so the search for this stream's first scan starts
                // at frames not yet recorded by earlier streams.
                const std::size_t mark = recorder_->Frames();
                ASSERT_EQ(DACSetBoardRange(0, static_cast<std::uint32_t>(range)), 0u);
                ASSERT_EQ(DACOutputSetCount(0, static_cast<std::uint32_t>(channels)), 0u);
                ASSERT_EQ(PlayBlocks(codes, channels, rate), 0u);

                std::vector<float> first(kInputs);
                for (std::size_t c = 0; c < kInputs; ++c)
                    first[c] = volts(0, c);
                const auto start = FindStart(mark, first);
                ASSERT_TRUE(start) << "the first scan never reached the recorder";
                // Frames needed to cover every scan, rounded up: 60 × 48000 / 1000 = 2880 exactly,
                // and 60 × 48000 / 8192 = 351.56, rounded up to 352.
                const std::size_t frames =
                    (kScans * static_cast<std::size_t>(kServerRate) + rate - 1) / rate;
                const std::size_t after = 64; // the outputs then hold the last scan
                ASSERT_TRUE(recorder_->WaitForFrames(*start + frames + after, 20000));
                for (std::size_t n = 0; n < frames + after; ++n) {
                    // Example at 8192 Hz: frame 351 gives 2875392 / 48000, scan 59 with fraction
                    // 0.904; frame 352 gives scan 60, which is clamped to 59, the held last scan.
                    const FramePlace place = PlaceOf(n, rate);
                    const std::size_t scan = std::min(place.scan, kScans - 1);
                    for (std::size_t c = 0; c < kInputs; ++c) {
                        float expected = volts(scan, c);
                        // Interpolation needs a next scan, so the last scan and the frames after
                        // it are expected held in both modes.
                        if (Linear() && scan + 1 < kScans)
                            expected += (volts(scan + 1, c) - expected) *
                                        static_cast<float>(place.fraction);
                        ASSERT_NEAR(recorder_->Sample(static_cast<int>(c), *start + n), expected,
                                    1e-5)
                            << "frame " << n << " of the stream, input " << c + 1;
                    }
                }
            }
        }
    }
}

// The array's initializers run in order, so each call sees the state the earlier ones left; the
// range 0 and count 2 set first make four codes two whole scans and three codes half a scan.
TEST_F(HeldSamples, CallsOutOfTheirRangeAnswerTheBoardsStatuses) {
    ASSERT_EQ(DACSetBoardRange(0, 0), 0u);
    ASSERT_EQ(DACOutputSetCount(0, 2), 0u);
    std::uint16_t codes[4] = {1, 2, 3, 4};
    double rate = 1000, bad = std::nan(""), zero = 0;
    struct Case {
        const char* what;
        std::uint32_t status;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"device 1", DACSetBoardRange(1, 0), 20},
        {"range 4", DACSetBoardRange(0, 4), 87},
        {"count 0", DACOutputSetCount(0, 0), 87},
        {"count 17", DACOutputSetCount(0, 17), 87},
        {"request 200", GenericVendorWrite(0, 200, 0, 0, 0, nullptr), 50},
        {"index 2", GenericVendorWrite(0, 199, 0, 2, 0, nullptr), 87},
        {"data without pointer", GenericVendorWrite(0, 199, 0, 0, 4, nullptr), 998},
        {"half a scan", DACOutputProcess(0, &rate, 3, codes), 87},
        {"no samples", DACOutputProcess(0, &rate, 0, codes), 87},
        {"NaN rate", DACOutputProcess(0, &bad, 4, codes), 87},
        {"zero rate", DACOutputProcess(0, &zero, 4, codes), 87},
        {"null rate", DACOutputProcess(0, nullptr, 4, codes), 998},
        {"null codes", DACOutputProcess(0, &rate, 4, nullptr), 998},
        {"depth 20", GenericVendorWrite(0, 199, 19, 1, 0, nullptr), 0},
        {"a whole block", DACOutputProcess(0, &rate, 4, codes), 0},
    };
    // EXPECT rather than ASSERT, so every case whose status differs is reported.
    for (const auto& c : cases)
        EXPECT_EQ(c.status, c.expected) << c.what;
}

} // namespace
} // namespace soundtest
