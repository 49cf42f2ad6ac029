/*
 * Parses the TALVEX_SIM_* variables into Settings. ReadSettings reads each variable through the
 * lookup and keeps the default when a value is unset or empty. A bad value adds one line to
 * messages instead of failing, and Message escapes the value so that it shows on a single line.
 * The fault list is split on commas and each item is parsed on its own, so a bad item drops only
 * itself.
 */
#include "boardsim/Settings.h"

#include <array>
#include <charconv>
#include <cmath>

namespace boardsim {
namespace {

constexpr std::array<std::string_view, 5> kFunctions = {"TALVEX_ReloadDeviceLinks",
                                                        "DACSetBoardRange", "GenericVendorWrite",
                                                        "DACOutputSetCount", "DACOutputProcess"};

// Only spaces and tabs are trimmed; text that is all blanks becomes empty.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The number must take up the whole text: "12x" and "" are rejected, and from_chars does not
// accept a leading '+'.
template <typename T> std::optional<T> ParseWhole(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

// The value as it can be shown on one line of a terminal: control bytes and
// bytes above ASCII as \xHH, so that no value can move the cursor or end the line.
std::string Shown(std::string_view value) {
    std::string shown;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // A backslash is escaped too, so a literal "\x41" in a value cannot be mistaken for an
        // escaped byte; a newline shows as \x0a.
        if (byte >= 0x20 && byte < 0x7f && c != '\\') {
            shown += c;
        } else {
            constexpr char kHex[] = "0123456789abcdef";
            shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return shown;
}

std::string Message(std::string_view variable, std::string_view value, std::string_view why) {
    std::string line = "talvex-sim: ";
    line.append(variable).append("='").append(Shown(value)).append("' ignored: ").append(why);
    return line;
}

// Parses one "call[@n]=status" item, or says why it is not one.
std::optional<FaultRule> ParseFaultItem(std::string_view item, std::string& why) {
    const auto equals = item.find('=');
    if (equals == std::string_view::npos) {
        why = "expected call[@n]=status";
        return std::nullopt;
    }
    std::string_view call = Trim(item.substr(0, equals));
    const std::string_view statusText = Trim(item.substr(equals + 1));
    FaultRule rule;
    // The "@n" part is optional: "DACOutputProcess@3=5" yields nth 3 and status 5. A value of 0 is
    // refused because a stored 0 means every call.
    if (const auto at = call.find('@'); at != std::string_view::npos) {
        const auto nth = ParseWhole<std::uint64_t>(Trim(call.substr(at + 1)));
        if (!nth || *nth == 0) {
            why = "the call number after '@' must be a whole number from 1";
            return std::nullopt;
        }
        rule.nth = *nth;
        call = Trim(call.substr(0, at));
    }
    if (!IsBoardFunction(call)) {
        why = "unknown call '" + Shown(call) +
              "' (TALVEX_ReloadDeviceLinks, DACSetBoardRange, GenericVendorWrite, "
              "DACOutputSetCount or DACOutputProcess)";
        return std::nullopt;
    }
    const auto status = ParseWhole<std::uint32_t>(statusText);
    // Status 0 is refused because 0 is the answer of a call that may go on, so such a rule would
    // inject nothing.
    if (!status || *status == 0) {
        why = "the status must be a whole number from 1 to 4294967295";
        return std::nullopt;
    }
    // The rule's function and status are filled in only after every check has passed.
    rule.function = std::string(call);
    rule.status = *status;
    return rule;
}

} // namespace

bool IsBoardFunction(std::string_view name) {
    for (const auto known : kFunctions)
        if (name == known) return true;
    return false;
}

std::optional<double> ParseSpeed(std::string_view text) {
    const auto value = ParseWhole<double>(Trim(text));
    // from_chars accepts "inf" and "nan", so isfinite filters them out; 0 is allowed and means no
    // waiting.
    if (!value || !std::isfinite(*value) || *value < 0) return std::nullopt;
    return value;
}

std::optional<bool> ParseFlag(std::string_view text) {
    text = Trim(text);
    // Only the exact text "1" or "0" is accepted after trimming; "true" or "yes" are reported as
    // bad.
    if (text == "1") return true;
    if (text == "0") return false;
    return std::nullopt;
}

std::vector<FaultRule> ParseFaults(std::string_view text, std::vector<std::string>& messages) {
    std::vector<FaultRule> rules;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view item = Trim(text.substr(0, comma));
        // With no comma, substr(0, npos) takes the rest as the last item. Empty items, as in
        // "a,,b" or after a trailing comma, are skipped without a message.
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (item.empty()) continue;
        std::string why;
        if (auto rule = ParseFaultItem(item, why))
            rules.push_back(std::move(*rule));
        else
            messages.push_back(Message("TALVEX_SIM_FAIL", item, why));
    }
    return rules;
}

Settings ReadSettings(const std::function<const char*(const char*)>& lookup,
                      std::vector<std::string>& messages) {
    const auto get = [&](const char* name) -> std::string_view {
        const char* value = lookup(name);
        return value ? std::string_view(value) : std::string_view{};
    };
    Settings settings;
    // The speed stays at its default of 1 when the value is unset, empty or bad, which matches the
    // message's "using 1".
    if (const auto text = get("TALVEX_SIM_SPEED"); !text.empty()) {
        if (const auto speed = ParseSpeed(text))
            settings.speed = *speed;
        else
            messages.push_back(Message("TALVEX_SIM_SPEED", text,
                                       "not a number >= 0 (1 real time, 0 no waiting); using 1"));
    }
    settings.capturePath = std::string(get("TALVEX_SIM_CAPTURE"));
    const auto flag = [&](const char* name, bool& target) {
        if (const auto text = get(name); !text.empty()) {
            if (const auto on = ParseFlag(text))
                target = *on;
            else
                messages.push_back(Message(name, text, "expected 1 or 0"));
        }
    };
    flag("TALVEX_SIM_UNPLUGGED", settings.unplugged);
    flag("TALVEX_SIM_REPORT", settings.report);
    // An unset TALVEX_SIM_FAIL arrives as empty text, so the loop never runs and there are no
    // rules.
    settings.faults = ParseFaults(get("TALVEX_SIM_FAIL"), messages);
    return settings;
}

} // namespace boardsim
