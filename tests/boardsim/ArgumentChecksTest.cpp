// Every bad argument is answered with its documented status and changes nothing.
#include "talvex/TALVEX.h"
#include "boardsim/SimControl.h"
#include "boardsim/Status.h"
#include "SimTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace boardsim::test {
namespace {

using namespace boardsim::status;

// Shared sample buffer of 64 codes, enough for the largest block used here (48 samples).
std::vector<std::uint16_t> gCodes(64, 1000);
// The board reads the clock through its address, so Block writes the rate here before each call.
double gClock = 1000;

// One refused call: a label for SCOPED_TRACE, the call itself, and the status it must answer.
struct BadCall {
    const char* what;
    std::function<std::uint32_t()> call;
    std::uint32_t status;
};

// Device defaults to 0; only the device case passes another.
std::uint32_t Block(std::uint32_t numSamples, double hz, std::uint32_t device = 0) {
    gClock = hz;
    return DACOutputProcess(device, &gClock, numSamples, gCodes.data());
}

// Built once and shared; the lambdas capture nothing, so every test can reuse them.
const std::vector<BadCall>& BadCalls() {
    // With the count of 2 from SetUp, 41 samples is not a whole number of scans and 1 sample is
    // less than one scan. Ranges run 0–3 and counts 1–16, so 4, 17 and 0 lie just outside.
    static const std::vector<BadCall> calls = {
        {"range on device 1", [] { return DACSetBoardRange(1, 0); }, kBadDevice},
        {"range on device 0xFFFFFFFF", [] { return DACSetBoardRange(0xFFFFFFFF, 0); }, kBadDevice},
        {"range 4", [] { return DACSetBoardRange(0, 4); }, kInvalidParameter},
        {"range 0xFFFFFFFF", [] { return DACSetBoardRange(0, 0xFFFFFFFF); }, kInvalidParameter},
        {"vendor write on device 1", [] { return GenericVendorWrite(1, 199, 257, 0, 0, nullptr); },
         kBadDevice},
        {"vendor data size without data",
         [] { return GenericVendorWrite(0, 199, 257, 0, 4, nullptr); }, kNullPointer},
        {"vendor request 198", [] { return GenericVendorWrite(0, 198, 257, 0, 0, nullptr); },
         kNotSupported},
        {"request 199 index 2", [] { return GenericVendorWrite(0, 199, 19, 2, 0, nullptr); },
         kInvalidParameter},
        {"request 199 with data",
         [] {
             // Index 1 must come with no data, so even one valid byte is refused.
             std::uint8_t byte = 1;
             return GenericVendorWrite(0, 199, 19, 1, 1, &byte);
         },
         kInvalidParameter},
        {"count on device 2", [] { return DACOutputSetCount(2, 4); }, kBadDevice},
        {"count 0", [] { return DACOutputSetCount(0, 0); }, kInvalidParameter},
        {"count 17", [] { return DACOutputSetCount(0, 17); }, kInvalidParameter},
        {"block on device 1", [] { return Block(40, 1000, 1); }, kBadDevice},
        {"block with null clock", [] { return DACOutputProcess(0, nullptr, 40, gCodes.data()); },
         kNullPointer},
        {"block with null samples", [] { return DACOutputProcess(0, &gClock, 40, nullptr); },
         kNullPointer},
        {"block of 0 samples", [] { return Block(0, 1000); }, kInvalidParameter},
        {"block of 41 samples, 2 channels", [] { return Block(41, 1000); }, kInvalidParameter},
        {"block of 1 sample, 2 channels", [] { return Block(1, 1000); }, kInvalidParameter},
        {"clock 0 Hz", [] { return Block(40, 0); }, kInvalidParameter},
        {"clock -1000 Hz", [] { return Block(40, -1000); }, kInvalidParameter},
        {"clock NaN", [] { return Block(40, std::nan("")); }, kInvalidParameter},
        {"clock +inf", [] { return Block(40, std::numeric_limits<double>::infinity()); },
         kInvalidParameter},
        {"clock -inf", [] { return Block(40, -std::numeric_limits<double>::infinity()); },
         kInvalidParameter},
    };
    return calls;
}

class ArgumentChecks : public BoardTest {
protected:
    // Puts the board in a known state: range 3, a channel configuration through index 0, a buffer
    // depth of 20 scans through index 1, and 2 channels. The log is then cleared so every later
    // entry comes from the test.
    void SetUp() override {
        BoardTest::SetUp();
        ASSERT_EQ(DACSetBoardRange(0, 3), 0u);
        ASSERT_EQ(GenericVendorWrite(0, 199, 2 * 256 + 1, 0, 0, nullptr), 0u);
        ASSERT_EQ(GenericVendorWrite(0, 199, 19, 1, 0, nullptr), 0u);
        ASSERT_EQ(DACOutputSetCount(0, 2), 0u);
        ClearCallLog();
    }
};

TEST_F(ArgumentChecks, EachBadCallAnswersItsStatusAndChangesNothing) {
    // Taken once, so a change left by any earlier bad call in the loop also shows up.
    const BoardState before = GetState();
    for (const auto& bad : BadCalls()) {
        SCOPED_TRACE(bad.what);
        EXPECT_EQ(bad.call(), bad.status);
        const BoardState after = GetState();
        EXPECT_EQ(after.range, before.range);
        EXPECT_EQ(after.channelConfig, before.channelConfig);
        EXPECT_EQ(after.bufferDepth, before.bufferDepth);
        EXPECT_EQ(after.bufferScans, before.bufferScans);
        EXPECT_EQ(after.outputCount, before.outputCount);
        const auto log = CallLog();
        // The bad call must have been logged, and log.back() is that call.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().status, bad.status) << "the log keeps the status answered";
    }
    // Every block call in the list was refused, so none may count as played.
    EXPECT_EQ(GetCounters().blocks, 0u);
    EXPECT_EQ(GetCounters().scansPlayed, 0u);
}

TEST_F(ArgumentChecks, GoodCallsAtTheEdgesOfTheirRangesAnswerZero) {
    for (std::uint32_t range = 0; range <= 3; ++range)
        EXPECT_EQ(DACSetBoardRange(0, range), 0u);
    for (std::uint32_t count : {1u, 16u})
        EXPECT_EQ(DACOutputSetCount(0, count), 0u);
    EXPECT_EQ(GenericVendorWrite(0, 199, 0, 1, 0, nullptr), 0u);
    EXPECT_EQ(GenericVendorWrite(0, 199, 65535, 0, 0, nullptr), 0u);
    // The loop above leaves the count at 16, so 16 samples make exactly one scan.
    EXPECT_EQ(Block(16, 8192), 0u) << "one scan of 16 channels";
    // With 2… count 16 here, 48 samples are 3 scans; any positive, finite rate is accepted.
    EXPECT_EQ(Block(48, 1e-3), 0u) << "a slow clock is still a clock";
}

TEST_F(ArgumentChecks, BlockBeforeAnyOutputCountIsNotReady) {
    // Reset leaves the output count unset and the log off, so logging is switched back on before
    // the block.
    Reset();
    SetLogCalls(true);
    EXPECT_EQ(Block(20, 1000), kNotReady);
    EXPECT_EQ(GetCounters().blocks, 0u);
}

// With a null clock, null samples and zero samples all at once, the null check answers first. The
// log shows no clock address and a clock of 0, because the clock was never read.
TEST_F(ArgumentChecks, NullPointerIsCheckedBeforeTheClockIsRead) {
    EXPECT_EQ(DACOutputProcess(0, nullptr, 0, nullptr), kNullPointer);
    const auto log = CallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].clockAddress, nullptr);
    EXPECT_EQ(log[0].clockHz, 0.0);
}

} // namespace
} // namespace boardsim::test
