// Injected faults and an unplugged board, set from the environment or in-process.
#include "SimTestSupport.h"
#include "boardsim/Settings.h"
#include "boardsim/SimControl.h"
#include "boardsim/Status.h"
#include "talvex/TALVEX.h"

#include <map>
#include <vector>

namespace boardsim::test {
namespace {

using namespace boardsim::status;

// One parser case: the text, the rules expected from it, and how many messages it must produce.
struct FaultCase {
    const char* text;
    std::vector<FaultRule> rules;
    std::size_t messages;
};

// Items are separated by commas, and spaces around parts are trimmed. A name must match a board
// function exactly, including case. The status is a decimal from 1 to 4294967295, and an optional
// @N needs N ≥ 1, with 0 in a rule meaning every call. Empty items are skipped silently; each bad
// item gives one message while the good items are kept.
TEST(FaultParser, ReadsEachItemAndSkipsBadOnesWithAMessage) {
    const FaultCase cases[] = {
        {"", {}, 0},
        {"DACSetBoardRange=5", {{"DACSetBoardRange", 5, 0}}, 0},
        {"DACOutputProcess@3=31", {{"DACOutputProcess", 31, 3}}, 0},
        {"DACOutputProcess@2=7,DACSetBoardRange=4294967295",
         {{"DACOutputProcess", 7, 2}, {"DACSetBoardRange", 4294967295u, 0}},
         0},
        {" GenericVendorWrite = 9 , TALVEX_ReloadDeviceLinks@1=2 ",
         {{"GenericVendorWrite", 9, 0}, {"TALVEX_ReloadDeviceLinks", 2, 1}},
         0},
        {"DACOutputSetCount=1,,", {{"DACOutputSetCount", 1, 0}}, 0},
        {"DACOutputProces=5", {}, 1},
        {"dacsetboardrange=5", {}, 1},
        {"DACSetBoardRange", {}, 1},
        {"DACSetBoardRange=", {}, 1},
        {"DACSetBoardRange=0", {}, 1},
        {"DACSetBoardRange=-1", {}, 1},
        {"DACSetBoardRange=4294967296", {}, 1},
        {"DACSetBoardRange=12abc", {}, 1},
        {"DACSetBoardRange@0=5", {}, 1},
        {"DACSetBoardRange@=5", {}, 1},
        {"DACSetBoardRange@x=5", {}, 1},
        {"bogus,DACOutputProcess@2=31,=3", {{"DACOutputProcess", 31, 2}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> messages;
        EXPECT_EQ(ParseFaults(c.text, messages), c.rules);
        ASSERT_EQ(messages.size(), c.messages);
        for (const auto& message : messages) {
            // rfind at position 0 is a starts-with test.
            EXPECT_EQ(message.rfind("talvex-sim: TALVEX_SIM_FAIL='", 0), 0u) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
        }
    }
}

// ReadSettings takes a lookup function instead of the real environment, and a null result means
// the variable is unset. An empty value counts as unset, with no message. Speed must be a finite
// number ≥ 0. The two flags accept only "0" or "1". For the fault list, only the bad item is named
// and the good rule is kept.
TEST(SettingsReader, BadValuesGiveOneMessageEachAndKeepTheDefaults) {
    struct Case {
        std::map<std::string, std::string> env;
        double speed;
        bool unplugged;
        bool report;
        std::size_t faults;
        std::vector<std::string> mentioned; // one message naming each
    };
    const Case cases[] = {
        {{}, 1, false, false, 0, {}},
        {{{"TALVEX_SIM_SPEED", "0"}, {"TALVEX_SIM_UNPLUGGED", "1"}, {"TALVEX_SIM_REPORT", "1"}},
         0,
         true,
         true,
         0,
         {}},
        {{{"TALVEX_SIM_SPEED", "2.5"}, {"TALVEX_SIM_UNPLUGGED", "0"}}, 2.5, false, false, 0, {}},
        {{{"TALVEX_SIM_SPEED", ""}, {"TALVEX_SIM_UNPLUGGED", ""}}, 1, false, false, 0, {}},
        {{{"TALVEX_SIM_SPEED", "fast"}}, 1, false, false, 0, {"TALVEX_SIM_SPEED='fast'"}},
        {{{"TALVEX_SIM_SPEED", "-1"}}, 1, false, false, 0, {"TALVEX_SIM_SPEED='-1'"}},
        {{{"TALVEX_SIM_SPEED", "inf"}}, 1, false, false, 0, {"TALVEX_SIM_SPEED='inf'"}},
        {{{"TALVEX_SIM_SPEED", "nan"}}, 1, false, false, 0, {"TALVEX_SIM_SPEED='nan'"}},
        {{{"TALVEX_SIM_SPEED", "1x"}}, 1, false, false, 0, {"TALVEX_SIM_SPEED='1x'"}},
        {{{"TALVEX_SIM_UNPLUGGED", "yes"}, {"TALVEX_SIM_REPORT", "2"}},
         1,
         false,
         false,
         0,
         {"TALVEX_SIM_UNPLUGGED='yes'", "TALVEX_SIM_REPORT='2'"}},
        {{{"TALVEX_SIM_FAIL", "DACOutputProcess@2=31,nothing"}},
         1,
         false,
         false,
         1,
         {"TALVEX_SIM_FAIL='nothing'"}},
        // A value shown on the terminal neither ends the line nor moves the cursor.
        {{{"TALVEX_SIM_SPEED", "1\n\x1b[2J\\\xff"}},
         1,
         false,
         false,
         0,
         {"TALVEX_SIM_SPEED='1\\x0a\\x1b[2J\\x5c\\xff' ignored"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> messages;
        const Settings settings = ReadSettings(
            [&](const char* name) -> const char* {
                const auto found = c.env.find(name);
                return found == c.env.end() ? nullptr : found->second.c_str();
            },
            messages);
        EXPECT_EQ(settings.speed, c.speed);
        EXPECT_EQ(settings.unplugged, c.unplugged);
        EXPECT_EQ(settings.report, c.report);
        EXPECT_EQ(settings.faults.size(), c.faults);
        ASSERT_EQ(messages.size(), c.mentioned.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            // Messages come in the same order as the names listed in `mentioned`.
            EXPECT_NE(messages[i].find(c.mentioned[i]), std::string::npos) << messages[i];
            EXPECT_NE(messages[i].find("ignored"), std::string::npos) << messages[i];
        }
    }
}

// A count of 1 channel makes each 20-sample block 20 scans.
class Faults : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    }
    std::uint32_t Block() { return DACOutputProcess(0, &hz_, 20, codes_.data()); }

    double hz_ = 1000;
    std::vector<std::uint16_t> codes_ = std::vector<std::uint16_t>(20, 5);
};

// An every-call fault holds until ClearFaults; the refused call leaves the range unset.
TEST_F(Faults, EveryCallOfTheNamedFunctionAnswersTheStatusAndDoesNothing) {
    SetFault("DACSetBoardRange", 1234);
    EXPECT_EQ(DACSetBoardRange(0, 2), 1234u);
    EXPECT_EQ(DACSetBoardRange(0, 2), 1234u);
    EXPECT_EQ(GetState().range, -1);
    EXPECT_EQ(Block(), 0u) << "other functions are untouched";
    ClearFaults();
    EXPECT_EQ(DACSetBoardRange(0, 2), 0u);
    EXPECT_EQ(GetState().range, 2);
}

// The block before SetFault does not count toward the 3. The 1 block before plus 5 after, minus
// the failed one, gives the 5 counted.
TEST_F(Faults, NthCallIsCountedFromWhenTheFaultIsSet) {
    ASSERT_EQ(Block(), 0u);
    SetFault("DACOutputProcess", 31, 3);
    std::vector<std::uint32_t> answers;
    for (int i = 0; i < 5; ++i)
        answers.push_back(Block());
    EXPECT_EQ(answers, (std::vector<std::uint32_t>{0, 0, 31, 0, 0}));
    EXPECT_EQ(GetCounters().blocks, 5u) << "the failed block is not played";
    const auto log = CallLog();
    // Of the last five entries, the third is the failed call.
    EXPECT_EQ(log[log.size() - 3].status, 31u);
}

// When both rules name one function, the second call matches the @2 rule and answers 6; every
// other call gets the every-call 5.
TEST_F(Faults, NthRuleWinsOverAnEveryCallRule) {
    SetFault("DACOutputProcess", 5);
    SetFault("DACOutputProcess", 6, 2);
    EXPECT_EQ(Block(), 5u);
    EXPECT_EQ(Block(), 6u);
    EXPECT_EQ(Block(), 5u);
}

// Faults from the environment are read at Reset and counted from there. The count call does not
// advance DACOutputProcess's counter, so the second block answers 77.
TEST_F(Faults, EnvironmentFaultsCountCallsFromReset) {
    const ScopedEnv fail("TALVEX_SIM_FAIL", "DACOutputProcess@2=77,GenericVendorWrite=88");
    Reset();
    SetLogCalls(true);
    SetSpeed(0);
    ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    EXPECT_EQ(GenericVendorWrite(0, 199, 19, 1, 0, nullptr), 88u);
    EXPECT_EQ(Block(), 0u);
    EXPECT_EQ(Block(), 77u);
    EXPECT_EQ(Block(), 0u);
}

// While unplugged, every call except the link reload answers kDeviceNotConnected. The check comes
// before argument checks, as the bad arguments (7, 9) show. The count of 1 from SetUp survives, so
// plugging back in lets a block play at once.
TEST_F(Faults, UnpluggedBoardAnswersNotConnectedExceptReloadingLinks) {
    SetUnplugged(true);
    EXPECT_FALSE(GetState().plugged);
    EXPECT_EQ(TALVEX_ReloadDeviceLinks(), 0u);
    EXPECT_EQ(DACSetBoardRange(0, 1), kDeviceNotConnected);
    EXPECT_EQ(GenericVendorWrite(0, 199, 257, 0, 0, nullptr), kDeviceNotConnected);
    EXPECT_EQ(DACOutputSetCount(0, 4), kDeviceNotConnected);
    EXPECT_EQ(Block(), kDeviceNotConnected);
    EXPECT_EQ(DACSetBoardRange(7, 9), kDeviceNotConnected) << "before any argument check";
    EXPECT_EQ(GetState().range, -1);
    EXPECT_EQ(GetState().outputCount, 1);
    EXPECT_EQ(GetCounters().blocks, 0u);
    SetUnplugged(false);
    EXPECT_EQ(Block(), 0u);
}

// The variable takes effect at Reset.
TEST_F(Faults, UnpluggedFromTheEnvironment) {
    const ScopedEnv unplugged("TALVEX_SIM_UNPLUGGED", "1");
    Reset();
    SetLogCalls(true);
    EXPECT_FALSE(GetState().plugged);
    EXPECT_EQ(DACOutputSetCount(0, 1), kDeviceNotConnected);
    EXPECT_EQ(TALVEX_ReloadDeviceLinks(), 0u);
}

// @1 fails only the first call; the next reload succeeds.
TEST_F(Faults, ReloadDeviceLinksCanBeMadeToFail) {
    SetFault("TALVEX_ReloadDeviceLinks", 1167, 1);
    EXPECT_EQ(TALVEX_ReloadDeviceLinks(), 1167u);
    EXPECT_EQ(TALVEX_ReloadDeviceLinks(), 0u);
}

// Stderr capture starts before Reset because Reset prints the messages. Each of the four bad
// values gives exactly one line, including the capture path that cannot be opened. The board then
// runs with its defaults: plugged in, with no faults, so the block plays.
TEST_F(Faults, BadEnvironmentValuesAreReportedOnStderrAndIgnored) {
    const ScopedEnv speed("TALVEX_SIM_SPEED", "slow");
    const ScopedEnv unplugged("TALVEX_SIM_UNPLUGGED", "maybe");
    const ScopedEnv fail("TALVEX_SIM_FAIL", "DACOutputProcess=zero");
    const ScopedEnv capture("TALVEX_SIM_CAPTURE", "/nonexistent-dir/capture.tsv");
    ::testing::internal::CaptureStderr();
    Reset();
    SetLogCalls(true);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const auto lines = Lines(err);
    ASSERT_EQ(lines.size(), 4u) << err;
    for (const char* name : {"TALVEX_SIM_SPEED='slow'", "TALVEX_SIM_UNPLUGGED='maybe'",
                             "TALVEX_SIM_FAIL='DACOutputProcess=zero'",
                             "TALVEX_SIM_CAPTURE='/nonexistent-dir/capture.tsv'"})
        EXPECT_NE(err.find(name), std::string::npos) << err;
    EXPECT_TRUE(GetState().plugged);
    ASSERT_EQ(DACOutputSetCount(0, 1), 0u);
    EXPECT_EQ(Block(), 0u);
}

} // namespace
} // namespace boardsim::test
