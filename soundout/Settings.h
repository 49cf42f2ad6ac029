#pragma once
// The sound output's own settings, read from the TALVEX_JACK_* environment
// variables whenever it connects to the server. A bad value yields a one-line
// message and keeps the default.
#include "soundout/FrameSource.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace soundout {

struct Settings {
    std::string server;                // TALVEX_JACK_SERVER, empty: JACK's default server
    std::string client = "pellorin";   // TALVEX_JACK_CLIENT
    std::vector<std::string> ports;    // TALVEX_JACK_PORTS, empty: the physical playback ports
    bool connect = true;               // TALVEX_JACK_PORTS=none: connect nothing
    double fullScaleVolts = 1;         // TALVEX_JACK_FULL_SCALE
    ClockMode clock = ClockMode::Hold; // TALVEX_JACK_CLOCK
    bool report = false;               // TALVEX_JACK_REPORT
};

// A finite number of volts > 0.
std::optional<double> ParseFullScale(std::string_view text);
// "hold" or "linear".
std::optional<ClockMode> ParseClock(std::string_view text);
// Port names separated by ','; blanks around each are dropped, empty items skipped.
std::vector<std::string> ParsePorts(std::string_view text);

// lookup returns the variable's value or null when it is not set; an empty
// value counts as not set.
Settings ReadSettings(const std::function<const char*(const char*)>& lookup,
                      std::vector<std::string>& messages);

} // namespace soundout
