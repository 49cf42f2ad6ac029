// The board keeps what the calls set, and the log records each call as made.
#include "talvex/TALVEX.h"
#include "boardsim/SimControl.h"
#include "SimTestSupport.h"

#include <numeric>
#include <vector>

namespace boardsim::test {
namespace {

using StateAndLog = BoardTest;

// A range of -1 means none has been set. A depth of 0 on a fresh board still gives 256 scans,
// unlike the depth formula tested below.
TEST_F(StateAndLog, FreshBoardHasNothingSetAndA256ScanBuffer) {
    const BoardState state = GetState();
    EXPECT_EQ(state.range, -1);
    EXPECT_EQ(state.outputCount, 0);
    EXPECT_EQ(state.channelConfig, 0);
    EXPECT_EQ(state.bufferDepth, 0);
    EXPECT_EQ(state.bufferScans, 256u);
    EXPECT_TRUE(state.plugged);
}

TEST_F(StateAndLog, KeepsRangeChannelConfigurationAndCount) {
    ASSERT_EQ(DACSetBoardRange(0, 1), 0u);
    // 4097 is 16 * 256 + 1; index 0 stores it as the channel configuration.
    ASSERT_EQ(GenericVendorWrite(0, 199, 4097, 0, 0, nullptr), 0u);
    ASSERT_EQ(DACOutputSetCount(0, 16), 0u);
    // The state is read after the reload, so any value the reload lost would fail below.
    ASSERT_EQ(TALVEX_ReloadDeviceLinks(), 0u) << "reloading the links keeps the board's state";
    const BoardState state = GetState();
    EXPECT_EQ(state.range, 1);
    EXPECT_EQ(state.channelConfig, 4097);
    EXPECT_EQ(state.outputCount, 16);
}

// The buffer holds the depth value plus one scans: 19 gives 20, 0 gives 1, and 65535 gives 65536.
// Writing index 1 leaves index 0's value alone.
TEST_F(StateAndLog, BufferDepthValueSelectsScans) {
    struct Case {
        std::uint16_t value;
        std::uint32_t scans;
    };
    const Case cases[] = {{19, 20}, {255, 256}, {1, 1}, {0, 1}, {2, 3}, {65535, 65536}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(GenericVendorWrite(0, 199, c.value, 1, 0, nullptr), 0u);
        EXPECT_EQ(GetState().bufferDepth, c.value);
        EXPECT_EQ(GetState().bufferScans, c.scans);
        EXPECT_EQ(GetState().channelConfig, 0) << "index 1 leaves the channel configuration";
    }
}

TEST_F(StateAndLog, LogRecordsArgumentsClockAndACopyOfTheBlock) {
    std::vector<std::uint16_t> codes(60);
    // Codes 100 to 159, so each logged copy can be matched position by position.
    std::iota(codes.begin(), codes.end(), 100);
    double hz = 2048;
    ASSERT_EQ(TALVEX_ReloadDeviceLinks(), 0u);
    ASSERT_EQ(DACSetBoardRange(0, 2), 0u);
    ASSERT_EQ(GenericVendorWrite(0, 199, 3 * 256 + 1, 0, 0, nullptr), 0u);
    ASSERT_EQ(DACOutputSetCount(0, 3), 0u);
    // 60 samples on 3 channels are 20 scans; the second block's 30 samples add 10, for the 30
    // counted below.
    ASSERT_EQ(DACOutputProcess(0, &hz, 60, codes.data()), 0u);
    // The rate changes between blocks through the same variable; each log entry must show the rate
    // read at its own call.
    hz = 4096;
    ASSERT_EQ(DACOutputProcess(0, &hz, 30, codes.data() + 30), 0u);

    const auto log = CallLog();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].function, "TALVEX_ReloadDeviceLinks");
    EXPECT_TRUE(log[0].args.empty());
    EXPECT_EQ(log[1].function, "DACSetBoardRange");
    EXPECT_EQ(log[1].args, (std::vector<std::uint64_t>{0, 2}));
    EXPECT_EQ(log[2].function, "GenericVendorWrite");
    // A null data pointer is logged as 0 among the integer arguments.
    EXPECT_EQ(log[2].args, (std::vector<std::uint64_t>{0, 199, 769, 0, 0, 0}));
    EXPECT_EQ(log[3].function, "DACOutputSetCount");
    EXPECT_EQ(log[3].args, (std::vector<std::uint64_t>{0, 3}));

    EXPECT_EQ(log[4].function, "DACOutputProcess");
    // Pointer arguments appear in args as their integer addresses, so the log can be compared
    // against real pointers.
    const auto clockAddress = reinterpret_cast<std::uintptr_t>(&hz);
    EXPECT_EQ(log[4].args,
              (std::vector<std::uint64_t>{0, clockAddress, 60,
                                          reinterpret_cast<std::uintptr_t>(codes.data())}));
    EXPECT_EQ(log[4].clockAddress, &hz);
    EXPECT_EQ(log[4].samplesAddress, codes.data());
    EXPECT_EQ(log[4].clockHz, 2048);
    // The log holds a copy of the samples as they were at the call, not just the address.
    EXPECT_EQ(log[4].samples, codes);
    EXPECT_EQ(log[5].clockHz, 4096) << "the clock is read through its address on every call";
    EXPECT_EQ(log[5].clockAddress, &hz);
    EXPECT_EQ(log[5].samplesAddress, codes.data() + 30);
    EXPECT_EQ(log[5].samples, std::vector<std::uint16_t>(codes.begin() + 30, codes.end()));
    for (const auto& record : log)
        EXPECT_EQ(record.status, 0u);

    const Counters counters = GetCounters();
    EXPECT_EQ(counters.blocks, 2u);
    EXPECT_EQ(counters.scansPlayed, 30u) << "at speed 0 every scan plays at once";
    EXPECT_EQ(counters.underruns, 0u);
}

TEST_F(StateAndLog, SampleCopiesCanBeTurnedOffAndResetTurnsThemOn) {
    std::vector<std::uint16_t> codes(20, 7);
    double hz = 1000;
    ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    // With sample copies off, the call is still logged but its samples are empty.
    SetLogSamples(false);
    ASSERT_EQ(DACOutputProcess(0, &hz, 20, codes.data()), 0u);
    ASSERT_EQ(CallLog().back().samples.size(), 0u);
    // After Reset the test turns logging back on and sets speed 0 again before checking that
    // copies are back.
    Reset();
    SetLogCalls(true);
    SetSpeed(0);
    ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    ASSERT_EQ(DACOutputProcess(0, &hz, 20, codes.data()), 0u);
    EXPECT_EQ(CallLog().back().samples, codes);
}

TEST_F(StateAndLog, CallsLeftOutOfTheLogStillPlayAndResetLeavesTheLogOff) {
    std::vector<std::uint16_t> codes(20, 7);
    double hz = 1000;
    SetLogCalls(false);
    ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    ASSERT_EQ(DACOutputProcess(0, &hz, 20, codes.data()), 0u);
    // A refused call is also left out of the log, while the accepted block still counts in the
    // counters.
    ASSERT_EQ(DACOutputProcess(0, nullptr, 20, codes.data()), 998u);
    EXPECT_TRUE(CallLog().empty());
    EXPECT_EQ(GetCounters().blocks, 1u);
    EXPECT_EQ(GetState().outputCount, 1);
    Reset();
    SetSpeed(0);
    ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    // After Reset, logging stays off even for accepted calls.
    EXPECT_TRUE(CallLog().empty()) << "the log stays off until a test turns it on";
    SetLogCalls(true);
    ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    EXPECT_EQ(CallLog().size(), 1u);
}

TEST_F(StateAndLog, ResetForgetsStateLogAndCounters) {
    std::vector<std::uint16_t> codes(20, 7);
    double hz = 1000;
    ASSERT_EQ(DACSetBoardRange(0, 3), 0u);
    ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    ASSERT_EQ(DACOutputProcess(0, &hz, 20, codes.data()), 0u);
    Reset();
    SetLogCalls(true);
    EXPECT_TRUE(CallLog().empty());
    EXPECT_EQ(GetState().range, -1);
    EXPECT_EQ(GetState().outputCount, 0);
    EXPECT_EQ(GetCounters().blocks, 0u);
    EXPECT_EQ(GetCounters().scansPlayed, 0u);
}

TEST_F(StateAndLog, ClearCallLogKeepsStateAndCounters) {
    std::vector<std::uint16_t> codes(20, 7);
    double hz = 1000;
    ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    ASSERT_EQ(DACOutputProcess(0, &hz, 20, codes.data()), 0u);
    ClearCallLog();
    EXPECT_TRUE(CallLog().empty());
    EXPECT_EQ(GetState().outputCount, 1);
    EXPECT_EQ(GetCounters().blocks, 1u);
}

// The log keeps at most 200,000 entries and counts each call beyond that. ClearCallLog empties the
// log and also zeroes that count, so logging resumes.
TEST_F(StateAndLog, LogStopsAtItsLimitAndCountsWhatItLeftOut) {
    constexpr std::size_t kLimit = 200'000;
    for (std::size_t i = 0; i < kLimit + 5; ++i)
        ASSERT_EQ(TALVEX_ReloadDeviceLinks(), 0u);
    EXPECT_EQ(CallLog().size(), kLimit);
    EXPECT_EQ(CallsNotLogged(), 5u);
    ClearCallLog();
    EXPECT_EQ(CallsNotLogged(), 0u);
    ASSERT_EQ(TALVEX_ReloadDeviceLinks(), 0u);
    EXPECT_EQ(CallLog().size(), 1u);
}

// Each block is 1 << 20 codes of 2 bytes, which is 2 MiB. log[0] is the count call, so log[i] is
// block i. Block 25 brings the copies to exactly 50 MiB and is kept; block 26 gets no copy but
// still plays.
TEST_F(StateAndLog, SampleCopiesStopAfter50MiBButBlocksStillPlay) {
    constexpr std::uint32_t kBlockCodes = 1 << 20; // 2 MiB of codes
    const std::vector<std::uint16_t> codes(kBlockCodes, 3);
    double hz = 8192;
    // 16 channels, so 1 << 20 samples is a whole 65,536 scans.
    ASSERT_EQ(DACOutputSetCount(0, 16), 0u);
    for (int i = 0; i < 26; ++i)
        ASSERT_EQ(DACOutputProcess(0, &hz, kBlockCodes, codes.data()), 0u);
    const auto log = CallLog();
    ASSERT_EQ(log.size(), 27u);
    EXPECT_EQ(log[25].samples.size(), kBlockCodes) << "25 blocks make exactly 50 MiB";
    EXPECT_TRUE(log[26].samples.empty());
    EXPECT_EQ(GetCounters().blocks, 26u);
}

} // namespace
} // namespace boardsim::test
