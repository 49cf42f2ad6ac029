// A stop asked for during a load ends it at the next piece of work with
// Stopped, at every stage: the read, the cell rule, the line cut (also of a
// large text cut in two halves) and the cleaning; without a stop the same
// calls load the table.
#include "TempDir.h"
#include "waveform/FileText.h"
#include "waveform/StopToken.h"
#include "waveform/Table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

namespace {

using waveform::StopToken;

// Rows of a number column beside a column that never holds one, so the
// cleaning walks every row; `rows` lines in all.
std::string Rows(std::size_t rows, char separator) {
    std::string text = "volts" + std::string(1, separator) + "note\n";
    for (std::size_t i = 1; i < rows; ++i)
        text += std::to_string(i % 7) + separator + "x\n";
    return text;
}

// A table of runs: blocks of numbers between lines without any.
std::string Runs(std::size_t runs, std::size_t rowsPerRun) {
    std::string text;
    for (std::size_t r = 0; r < runs; ++r) {
        text += "run " + std::to_string(r + 1) + "\n";
        for (std::size_t i = 0; i < rowsPerRun; ++i)
            text += std::to_string(i % 5) + "\t1\n";
    }
    return text;
}

struct Stage {
    const char* name;
    std::function<void(const StopToken&)> run;
};

class LoadStop : public testing::Test {
protected:
    std::vector<Stage> stages() const {
        const std::string small = Rows(200'000, '\t');
        // Above the size that is cut in two halves on two threads.
        const std::string large = Rows(4'000'000, '\t');
        const std::string file = dir_.write("t.csv", Rows(200'000, ','));
        waveform::ReadChoice allRuns;
        allRuns.run = waveform::ReadChoice::kAllRuns;
        waveform::ReadChoice skipped;
        skipped.skipLines = 1;
        skipped.run = 2;
        return {
            {"line cut", [=](const StopToken& s) { waveform::CutLines(small, 0, s); }},
            {"line cut in two halves",
             [=](const StopToken& s) { waveform::CutLines(large, 0, s); }},
            {"cell rule and cut", [=](const StopToken& s) { waveform::MakeFileText(small, 0, s); }},
            {"file read", [=](const StopToken& s) { waveform::ReadFileText(file, 0, s); }},
            {"cleaning", [text = waveform::MakeFileText(small)](
                             const StopToken& s) { waveform::Table::Clean(text, {}, s); }},
            {"cleaning of every run",
             [text = waveform::MakeFileText(Runs(4, 50'000)), allRuns](const StopToken& s) {
                 waveform::Table::Clean(text, allRuns, s);
             }},
            {"cleaning of one run",
             [text = waveform::MakeFileText(Runs(4, 50'000)), skipped](const StopToken& s) {
                 waveform::Table::Clean(text, skipped, s);
             }},
            {"load of a file", [=](const StopToken& s) { waveform::LoadTable(file, {}, {}, s); }},
            {"load of a text",
             [=](const StopToken& s) { waveform::LoadTableText(small, "-", {}, s); }},
        };
    }
    TempDir dir_;
};

TEST_F(LoadStop, EveryStageGivesUpOnceAStopIsAskedForAndLoadsWithoutOne) {
    for (const Stage& stage : stages()) {
        SCOPED_TRACE(stage.name);
        std::atomic<bool> flag{false};
        EXPECT_NO_THROW(stage.run(StopToken(flag)));
        flag.store(true);
        EXPECT_THROW(stage.run(StopToken(flag)), waveform::Stopped);
    }
}

// The stop arrives once the lines are cut (the window shows them first): the
// cleaning, the work that is left, gives up.
TEST_F(LoadStop, AStopDuringTheLoadEndsTheWorkThatIsLeft) {
    const std::string file = dir_.write("t.tsv", Rows(300'000, '\t'));
    std::atomic<bool> flag{false};
    std::size_t linesShown = 0;
    EXPECT_THROW(waveform::LoadTable(
                     file,
                     [&](const std::shared_ptr<const waveform::FileText>& text) {
                         linesShown = text->lineCount();
                         flag.store(true);
                     },
                     {}, StopToken(flag)),
                 waveform::Stopped);
    EXPECT_EQ(linesShown, 300'000u);
}

// Either flag stops a load: the user's cancel, or the program's quit behind it.
TEST_F(LoadStop, ATokenWithAnOuterFlagStopsWhenEitherAsks) {
    const std::string file = dir_.write("t.tsv", Rows(2'000, '\t'));
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "its own flag" : "the outer flag");
        std::atomic<bool> flag{false};
        std::atomic<bool> outer{false};
        const StopToken token(flag, StopToken(outer), nullptr);
        EXPECT_NO_THROW(waveform::LoadTable(file, {}, {}, token));
        (own ? flag : outer).store(true);
        EXPECT_THROW(waveform::LoadTable(file, {}, {}, token), waveform::Stopped);
    }
}

// A load tells its progress as it goes: the file's size, every byte read and
// cut, and every line found, small file or large (cut in two halves on two
// threads); a silent token of the same request tells nothing.
TEST_F(LoadStop, ALoadTellsHowFarItHasCome) {
    for (const std::size_t rows : {std::size_t{20}, std::size_t{4'000'000}}) {
        SCOPED_TRACE(rows);
        const std::string text = Rows(rows, '\t');
        const std::string file = dir_.write("t.tsv", text);
        std::atomic<bool> flag{false};
        waveform::LoadProgress progress;
        const StopToken token(flag, StopToken(), &progress);
        waveform::LoadTable(file, {}, {}, token);
        const waveform::LoadFigures figures = progress.figures();
        EXPECT_EQ(figures.size, text.size());
        EXPECT_EQ(figures.bytesRead, text.size());
        EXPECT_EQ(figures.bytesCut, text.size());
        EXPECT_EQ(figures.lines, rows);
        waveform::LoadTable(file, {}, {}, token.silent());
        EXPECT_EQ(progress.figures().bytesRead, text.size());
    }
}

} // namespace
