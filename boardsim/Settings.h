#pragma once
// The simulator's own settings, read from the TALVEX_SIM_* environment
// variables. A bad value yields a one-line message and keeps the default.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace boardsim {

struct FaultRule {
    std::string function; // one of the five C function names
    std::uint32_t status = 0;
    std::uint64_t nth = 0; // 0: every call, else only the nth call (1-based)
    bool operator==(const FaultRule&) const = default;
};

struct Settings {
    double speed = 1;              // TALVEX_SIM_SPEED
    std::string capturePath;       // TALVEX_SIM_CAPTURE, empty: no capture
    bool unplugged = false;        // TALVEX_SIM_UNPLUGGED
    std::vector<FaultRule> faults; // TALVEX_SIM_FAIL
    bool report = false;           // TALVEX_SIM_REPORT
};

bool IsBoardFunction(std::string_view name);

// A finite factor >= 0.
std::optional<double> ParseSpeed(std::string_view text);
// "1" or "0".
std::optional<bool> ParseFlag(std::string_view text);
// "call[@n]=status" items separated by ','; each bad item adds a message and is skipped.
std::vector<FaultRule> ParseFaults(std::string_view text, std::vector<std::string>& messages);

// lookup returns the variable's value or null when it is not set; an empty
// value counts as not set.
Settings ReadSettings(const std::function<const char*(const char*)>& lookup,
                      std::vector<std::string>& messages);

} // namespace boardsim
