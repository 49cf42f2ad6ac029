// The TALVEX_JACK_* variables: values taken, bad values named and ignored.
#include "soundout/Settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Names are looked up in the map instead of the process environment; a name not in the map answers
// nullptr, as an unset variable would.
soundout::Settings Read(const std::map<std::string, std::string>& env,
                        std::vector<std::string>& messages) {
    return soundout::ReadSettings(
        [&](const char* name) -> const char* {
            const auto at = env.find(name);
            return at == env.end() ? nullptr : at->second.c_str();
        },
        messages);
}

TEST(SoundSettings, DefaultsWithNothingSet) {
    std::vector<std::string> messages;
    const auto settings = Read({}, messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(settings.client, "pellorin");
    EXPECT_TRUE(settings.server.empty());
    EXPECT_TRUE(settings.connect);
    EXPECT_TRUE(settings.ports.empty());
    EXPECT_EQ(settings.fullScaleVolts, 1.0);
    EXPECT_EQ(settings.clock, soundout::ClockMode::Hold);
    EXPECT_FALSE(settings.report);
}

// The port list is trimmed of spaces and its empty items dropped, so " a:1 ,b:2,, c:3" gives three
// names; "none" alone turns connecting off.
TEST(SoundSettings, ValuesAreTaken) {
    std::vector<std::string> messages;
    const auto settings = Read({{"TALVEX_JACK_SERVER", "studio"},
                                {"TALVEX_JACK_CLIENT", "dac"},
                                {"TALVEX_JACK_PORTS", " a:1 ,b:2,, c:3"},
                                {"TALVEX_JACK_FULL_SCALE", "10"},
                                {"TALVEX_JACK_CLOCK", "linear"},
                                {"TALVEX_JACK_REPORT", "1"}},
                               messages);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(settings.server, "studio");
    EXPECT_EQ(settings.client, "dac");
    EXPECT_EQ(settings.ports, (std::vector<std::string>{"a:1", "b:2", "c:3"}));
    EXPECT_EQ(settings.fullScaleVolts, 10.0);
    EXPECT_EQ(settings.clock, soundout::ClockMode::Linear);
    EXPECT_TRUE(settings.report);
    EXPECT_FALSE(Read({{"TALVEX_JACK_PORTS", "none"}}, messages).connect);
}

// Each bad value must give exactly one message, beginning "talvex-jack: NAME='VALUE' ignored: ",
// and leave every default in place.
TEST(SoundSettings, BadValuesAreNamedAndKeepTheDefault) {
    const std::pair<const char*, const char*> cases[] = {
        {"TALVEX_JACK_FULL_SCALE", "0"},   {"TALVEX_JACK_FULL_SCALE", "-5"},
        {"TALVEX_JACK_FULL_SCALE", "inf"}, {"TALVEX_JACK_FULL_SCALE", "10V"},
        {"TALVEX_JACK_CLOCK", "cubic"},    {"TALVEX_JACK_REPORT", "yes"},
    };
    for (const auto& [name, value] : cases) {
        std::vector<std::string> messages;
        const auto settings = Read({{name, value}}, messages);
        ASSERT_EQ(messages.size(), 1u) << name << "=" << value;
        // rfind from position 0 returning 0 tests that the message begins with the prefix.
        EXPECT_EQ(messages[0].rfind(
                      std::string("talvex-jack: ") + name + "='" + value + "' ignored: ", 0),
                  0u)
            << messages[0];
        EXPECT_EQ(settings.fullScaleVolts, 1.0);
        EXPECT_EQ(settings.clock, soundout::ClockMode::Hold);
        EXPECT_FALSE(settings.report);
    }
}

} // namespace
