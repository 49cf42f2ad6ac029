/*
 * Turns the TALVEX_JACK_* variables into Settings. ReadSettings asks lookup for each variable,
 * trims the value and treats an empty one as unset. It passes the rest to the matching parser or
 * comparison. A rejected value keeps the default and adds one line built by Message. The parsers
 * can also be used on their own.
 */
#include "soundout/Settings.h"

#include <charconv>
#include <cmath>

namespace soundout {
namespace {

std::string_view Trim(std::string_view text) {
    // Only spaces and tabs are blanks. For example, " a b\t" becomes "a b", and a value that is
    // all blanks becomes empty.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string Message(std::string_view variable, std::string_view value, std::string_view why) {
    std::string line = "talvex-jack: ";
    line.append(variable).append("='").append(value).append("' ignored: ").append(why);
    return line;
}

} // namespace

std::optional<double> ParseFullScale(std::string_view text) {
    text = Trim(text);
    double value = 0;
    const char* end = text.data() + text.size();
    // The whole text must be the number: "1.5V" stops at 'V', so ptr differs from end and the
    // value is rejected. "inf" and "nan" parse but fail the isfinite check.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

std::optional<ClockMode> ParseClock(std::string_view text) {
    text = Trim(text);
    // The match is exact and case-sensitive, so "Hold" is rejected.
    if (text == "hold") return ClockMode::Hold;
    if (text == "linear") return ClockMode::Linear;
    return std::nullopt;
}

std::vector<std::string> ParsePorts(std::string_view text) {
    std::vector<std::string> ports;
    // For example, "a, ,b," gives "a", then a blank item that trims to empty and is skipped, then
    // "b". The text after the last comma is empty, so the loop ends.
    while (!text.empty()) {
        const auto comma = text.find(',');
        const std::string_view item = Trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        if (!item.empty()) ports.emplace_back(item);
    }
    return ports;
}

Settings ReadSettings(const std::function<const char*(const char*)>& lookup,
                      std::vector<std::string>& messages) {
    const auto get = [&](const char* name) -> std::string_view {
        const char* value = lookup(name);
        return value ? Trim(value) : std::string_view{};
    };
    Settings settings;
    // An unset or blank value leaves server empty, which selects JACK's default server.
    settings.server = std::string(get("TALVEX_JACK_SERVER"));
    if (const auto name = get("TALVEX_JACK_CLIENT"); !name.empty())
        settings.client = std::string(name);
    // Only the exact word "none" turns connecting off. Any other value goes through ParsePorts,
    // and if that yields an empty list, Connect falls back to the physical playback ports.
    if (const auto ports = get("TALVEX_JACK_PORTS"); ports == "none")
        settings.connect = false;
    else
        settings.ports = ParsePorts(ports);
    if (const auto text = get("TALVEX_JACK_FULL_SCALE"); !text.empty()) {
        if (const auto volts = ParseFullScale(text))
            settings.fullScaleVolts = *volts;
        else
            messages.push_back(
                Message("TALVEX_JACK_FULL_SCALE", text, "not a number of volts > 0; using 1"));
    }
    if (const auto text = get("TALVEX_JACK_CLOCK"); !text.empty()) {
        if (const auto mode = ParseClock(text))
            settings.clock = *mode;
        else
            messages.push_back(Message("TALVEX_JACK_CLOCK", text, "expected hold or linear"));
    }
    if (const auto text = get("TALVEX_JACK_REPORT"); !text.empty()) {
        // Only "1" and "0" are taken, so "true" or "yes" produces a message and report stays
        // false.
        if (text == "1" || text == "0")
            settings.report = text == "1";
        else
            messages.push_back(Message("TALVEX_JACK_REPORT", text, "expected 1 or 0"));
    }
    return settings;
}

} // namespace soundout
