// What a load keeps for a window that offers the time column's uses: the rows
// as read beside the table that plays, their time axis, the text as soon as it
// is read, and the time use's texts in the reader's own words.
#include "pipeline/Session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A table of 50 rows: a time column in seconds (even steps of 1 ms, or
// uneven ones), or none (both columns flat), and a voltage.
fs::path Table(const std::string& kind) {
    const fs::path path =
        fs::temp_directory_path() / ("session-reading-" + std::to_string(::getpid()) + "-" + kind);
    std::ostringstream text;
    double t = 0;
    for (int row = 0; row < 50; ++row) {
        if (kind == "flat")
            text << "1\t2\n";
        else
            text << t << '\t' << (row % 10) * 0.5 << '\n';
        t += kind == "uneven" && row % 2 ? 0.003 : 0.001;
    }
    std::ofstream(path) << text.str();
    return path;
}

TEST(SessionReading, KeepsTheRowsAsReadAndTheirTimeAxisBesideTheResampledTable) {
    const fs::path path = Table("even");
    pipeline::Session session;
    session.setReading({{}, pipeline::TimeUse::Resample});
    pipeline::Settings settings;
    settings.rateHz = 500;
    session.setSettings(settings);
    pipeline::LoadNeeds needs;
    needs.timeAxis = true;
    int texts = 0;
    std::size_t lines = 0;
    needs.onText = [&](const std::shared_ptr<const waveform::FileText>& text) {
        ++texts;
        lines = text->lineCount();
    };
    const pipeline::Loaded& loaded = session.loadFile(path.string(), needs, {});
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(lines, 50u);
    EXPECT_TRUE(loaded.time.refused.empty()) << loaded.time.refused;
    ASSERT_TRUE(loaded.axis);
    EXPECT_EQ(loaded.axis->fileColumn, 0u);
    ASSERT_NE(loaded.recorded, nullptr);
    ASSERT_NE(session.table(), nullptr);
    EXPECT_NE(loaded.recorded, session.table());
    EXPECT_EQ(loaded.recorded->rowCount(), 50u);
    EXPECT_LT(session.table()->rowCount(), 30u) << "not resampled at 500 Hz";

    // Asked for nothing of it, the load keeps neither.
    const pipeline::Loaded& plain = session.loadFile(path.string(), {}, {});
    EXPECT_EQ(plain.recorded, nullptr);
    EXPECT_FALSE(plain.axis);
    fs::remove(path);
}

TEST(SessionReading, SaysWhyATimeUseIsRefusedInItsReadersWords) {
    struct Case {
        const char* table;
        pipeline::TimeUse use;
        waveform::Advice advice;
        const char* timeName;
        std::string starts; // the refusal's start
        std::string names;  // what it points to instead
    };
    const Case cases[] = {
        {"uneven", pipeline::TimeUse::RateFromFile, waveform::Advice::Window, "", "column 1 rises",
         "; Resample plays it"},
        {"uneven", pipeline::TimeUse::RateFromFile, waveform::Advice::Options, "--rate file",
         "--rate file: column 1 rises", "; --resample HZ plays it"},
        {"flat", pipeline::TimeUse::RateFromFile, waveform::Advice::Window, "",
         "no column rises like a time axis", ""},
        {"flat", pipeline::TimeUse::Resample, waveform::Advice::Options, "--resample 500",
         "--resample 500: no column rises like a time axis", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " / " + c.timeName);
        const fs::path path = Table(c.table);
        pipeline::Session session;
        session.setReading({{}, c.use});
        pipeline::LoadNeeds needs;
        needs.advice = c.advice;
        needs.timeName = c.timeName;
        needs.timeAxis = true;
        const pipeline::Loaded& loaded = session.loadFile(path.string(), needs, {});
        EXPECT_TRUE(loaded.time.refused.starts_with(c.starts)) << loaded.time.refused;
        EXPECT_NE(loaded.time.refused.find(c.names), std::string::npos) << loaded.time.refused;
        EXPECT_EQ(session.table(), nullptr);
        // The rows as read stay, for a window to play as read.
        ASSERT_NE(loaded.recorded, nullptr);
        EXPECT_EQ(loaded.recorded->rowCount(), 50u);
        fs::remove(path);
    }
}

} // namespace
