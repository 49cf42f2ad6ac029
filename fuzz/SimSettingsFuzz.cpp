// The simulated board's TALVEX_SIM_* settings from arbitrary bytes (the
// variables' values split at NUL bytes, in the order below): a bad value
// keeps its default and says so in one line; every accepted value is one the
// board can use; each variable's parser agrees with the whole reading.
#include "boardsim/Settings.h"
#include "fuzz/Args.h"
#include "fuzz/Check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using fuzz::Check;

// Value i of the input goes to kNames[i], so the checks below rely on this order: set[0] is the
// speed, set[1] the capture path, set[2] unplugged, set[3] the faults and set[4] the report flag.
constexpr std::array<const char*, 5> kNames = {"TALVEX_SIM_SPEED", "TALVEX_SIM_CAPTURE",
                                               "TALVEX_SIM_UNPLUGGED", "TALVEX_SIM_FAIL",
                                               "TALVEX_SIM_REPORT"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Args args(std::span(data, size));
    const auto values = args.views();
    std::array<std::string, kNames.size()> set; // empty: not set
    for (std::size_t i = 0; i < kNames.size() && i < values.size(); ++i)
        set[i] = std::string(values[i]);
    // A missing value is handed over as an empty string, not as nullptr, and the checks treat it
    // as not set; only a name outside kNames gets nullptr.
    const auto lookup = [&](const char* name) -> const char* {
        for (std::size_t i = 0; i < kNames.size(); ++i)
            if (std::string_view(name) == kNames[i]) return set[i].c_str();
        return nullptr;
    };
    std::vector<std::string> messages;
    const boardsim::Settings settings = boardsim::ReadSettings(lookup, messages);

    for (const std::string& m : messages)
        Check(!m.empty() && std::none_of(m.begin(), m.end(),
                                         [](unsigned char c) { return c < 0x20 || c == 0x7f; }),
              "a message is one line without a control character");
    Check(std::isfinite(settings.speed) && settings.speed >= 0, "a usable speed");
    const auto speed = boardsim::ParseSpeed(set[0]);
    // An empty speed must give the default of 1. A given speed must give what ParseSpeed reads, or
    // 1 when ParseSpeed refuses it.
    Check(set[0].empty() ? settings.speed == 1 : settings.speed == (speed ? *speed : 1.0),
          "the speed as its parser reads it, else 1");
    Check(settings.capturePath == set[1], "the capture path as given");
    // Counts each value that was given but refused by its parser; each should add exactly one
    // message, and the capture path never adds one.
    std::size_t bad = (!set[0].empty() && !speed) ? 1 : 0;
    for (const std::size_t i : {std::size_t{2}, std::size_t{4}}) {
        const auto flag = boardsim::ParseFlag(set[i]);
        // When the parser accepts a flag, the flag is on exactly when its text holds a '1'.
        Check(!flag || *flag == (set[i].find('1') != std::string::npos), "1 is on, 0 off");
        const bool value = i == 2 ? settings.unplugged : settings.report;
        Check(value == (flag && *flag), "a flag as its parser reads it, else off");
        if (!set[i].empty() && !flag) ++bad;
    }
    std::vector<std::string> faultMessages;
    const auto faults = boardsim::ParseFaults(set[3], faultMessages);
    Check(faults == settings.faults, "the fault rules as their parser reads them");
    for (const boardsim::FaultRule& rule : faults)
        Check(boardsim::IsBoardFunction(rule.function), "a rule names a board function");
    // Counts comma-separated items: "a,b" gives 2 and an empty value gives 0. Each item may yield
    // at most one rule or one message.
    std::size_t items = set[3].empty() ? 0 : 1;
    for (const char c : set[3])
        items += c == ',' ? 1 : 0;
    Check(faults.size() + faultMessages.size() <= items, "a rule or a message per item at most");
    // The fault messages must be exactly those ParseFaults gives on its own, so ReadSettings adds
    // nothing of its own for the faults.
    Check(messages.size() == bad + faultMessages.size(), "a message for every bad value");
    return 0;
}
