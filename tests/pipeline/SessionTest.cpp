// The pipeline alone: a file read, converted and warned about gives what
// pellorin-play prints for it, streamed or read whole; one conversion per
// table and settings; a stopped load leaves nothing behind.
#include "pipeline/Session.h"
#include "waveform/BoardRange.h"
#include "waveform/Envelope.h"
#include "waveform/HexLines.h"
#include "waveform/LoadError.h"
#include "waveform/TextRoutines.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pipelinetest::FileBytes;
using pipelinetest::Source;

// Files from both directories are gathered, with .md notes left out. A directory that is absent
// adds nothing.
std::vector<fs::path> Tables() {
    std::vector<fs::path> files;
    for (const fs::path& dir :
         {Source() / "examples", Source() / ".." / "shared" / "testdata" / "real"})
        if (fs::exists(dir))
            for (const auto& entry : fs::directory_iterator(dir))
                if (entry.path().extension() != ".md") files.push_back(entry.path());
    return files;
}

// Standard output and standard error of a command.
std::string Output(const std::string& command) {
    std::string out;
    // Standard error is merged into the stream. If popen fails, the result is an empty string.
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char chunk[4096];
        // Reads 4096-byte chunks until fread returns 0.
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            out.append(chunk, n);
        ::pclose(pipe);
    }
    return out;
}

// What pellorin-play --dry-run --codes prints, from what the session holds.
std::string AsPrinted(const std::string& name, const pipeline::Loaded& loaded,
                      const pipeline::Conversion& conversion) {
    // Builds the output in pellorin-play's order: hint, warnings, summary, then one hex line per
    // scan. With no codes, it stops after the summary.
    std::string text;
    if (loaded.hint)
        text += name + ": hint: " + loaded.hint->why + "; try " + loaded.hint->options + "\n";
    for (const std::string& w : conversion.warnings)
        text += name + ": warning: " + w + "\n";
    text += loaded.summary + "\n";
    if (!conversion.codes) return text;
    for (std::size_t row = 0; row < conversion.codes->rows; ++row) {
        waveform::AppendHexScan(text, conversion.codes->scan(row));
        text += '\n';
    }
    return text;
}

pipeline::Settings SettingsFor(std::size_t channels, int range) {
    pipeline::Settings settings;
    settings.conversion.channels = channels;
    settings.conversion.boardRange = range;
    return settings;
}

TEST(Session, GivesWhatPellorinPlayPrintsForTheExamplesAndRealRecordings) {
    const char* bin = std::getenv("PELLORIN_BIN");
    ASSERT_NE(bin, nullptr);
    const std::vector<fs::path> files = Tables();
    ASSERT_FALSE(files.empty());
    std::size_t streamed = 0;
    std::size_t streamedBytes = 0;
    for (const fs::path& file : files) {
        // Two setups: two channels on range index 2, and sixteen channels on range index 1, with
        // each index named through kRangeNames for the command line.
        for (const auto& [channels, range] : {std::pair{std::size_t{2}, 2}, {std::size_t{16}, 1}}) {
            SCOPED_TRACE(file.filename().string() + ", " + std::to_string(channels) + " channels");
            const std::string printed =
                Output(std::string(bin) + "/pellorin-play '" + file.string() +
                       "' --dry-run --codes --channels " + std::to_string(channels) + " --range " +
                       std::string(waveform::kRangeNames[static_cast<std::size_t>(range)]));
            // Without the hint's line: what a load that needs no hint prints.
            std::string unhinted = printed;
            // Erases the whole hint line, from just after the preceding newline through its own
            // newline. For example, "a\nf: hint: x\nb" becomes "a\nb".
            if (const std::size_t at = unhinted.find(": hint: "); at != std::string::npos) {
                const std::size_t begin = unhinted.rfind('\n', at);
                const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
                unhinted.erase(from, unhinted.find('\n', at) + 1 - from);
            }
            // Read whole (a Play keeps its table) and, without a hint, converted
            // as read (a dry run); from the file, or from its bytes read before.
            for (const auto& [keepTable, fromBytes] :
                 {std::pair{true, false}, {false, false}, {true, true}, {false, true}}) {
                pipeline::Session session;
                session.setSettings(SettingsFor(channels, range));
                pipeline::LoadNeeds needs;
                needs.table = keepTable;
                // A hint is asked for only when the table is kept, so the other loads are compared
                // against the unhinted output.
                needs.hint = keepTable;
                std::string got;
                try {
                    const pipeline::Loaded& loaded =
                        fromBytes ? session.loadBytes(std::make_shared<waveform::FileBytes>(
                                                          waveform::ReadFileBytes(file.string())),
                                                      file.string(), needs, {})
                                  : session.loadFile(file.string(), needs, {});
                    // A table with no columns is skipped.
                    if (session.table() && session.table()->columnCount() == 0) continue;
                    const auto conversion = session.conversion({});
                    ASSERT_NE(conversion, nullptr);
                    // Both counts must end above zero, so streaming is exercised from a file and
                    // from bytes.
                    streamed += conversion->streamed ? 1 : 0;
                    streamedBytes += conversion->streamed && fromBytes ? 1 : 0;
                    got = AsPrinted(file.filename().string(), loaded, *conversion);
                    if (!conversion->codes) continue; // the message is pellorin-play's own
                    ASSERT_NE(conversion->envelope, nullptr);
                    // The envelope kept for plotting must equal one computed afresh from the
                    // codes.
                    EXPECT_TRUE(*conversion->envelope == waveform::Envelope(*conversion->codes))
                        << "the plot's envelope is not that of the codes";
                    ASSERT_NE(session.plotTable(), nullptr);
                    // The plot table must have as many columns as the whole load's table.
                    EXPECT_EQ(session.plotTable()->columnCount(),
                              waveform::LoadTable(file.string()).table->columnCount());
                } catch (const waveform::LoadError&) {
                    // A file the session refuses is skipped.
                    continue;
                }
                // The output must match pellorin-play exactly: with the hint when the table is
                // kept, without it otherwise.
                EXPECT_EQ(got, keepTable ? printed : unhinted)
                    << (keepTable ? "read whole" : "streamed") << (fromBytes ? ", from bytes" : "");
            }
        }
    }
    EXPECT_GT(streamed, 0u);
    EXPECT_GT(streamedBytes, 0u);
}

TEST(Session, ATableMadeOfBytesAnotherHoldsLeavesThemWhole) {
    auto bytes = std::make_shared<waveform::FileBytes>();
    // The session is given bytes that the test still holds.
    bytes->text = "1\t2\n3\t4\n";
    pipeline::Session session;
    session.loadBytes(bytes, "t.tsv", {}, {});
    ASSERT_NE(session.table(), nullptr);
    EXPECT_EQ(session.loaded().summary, "t.tsv - 2 Rows, 2 Cols");
    // The load must leave the shared text exactly as it was given.
    EXPECT_EQ(bytes->text, "1\t2\n3\t4\n");
}

TEST(Session, AStreamedPlaySendsTheBoardWhatAWholeReadPlaySends) {
    const char* bin = std::getenv("PELLORIN_BIN");
    ASSERT_NE(bin, nullptr);
    const fs::path dir =
        fs::temp_directory_path() / ("pipeline-play-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::size_t played = 0;
    for (const fs::path& file : Tables()) {
        SCOPED_TRACE(file.filename().string());
        // The capture path follows the variable's "=", so each run names its own file.
        const std::string play = std::string("TALVEX_SIM_SPEED=0 TALVEX_SIM_CAPTURE=");
        const std::string args = " --quiet --loops 1 --channels 3 >/dev/null 2>&1";
        // A file streams; standard input is always read whole.
        const std::string streamed = (dir / "streamed").string();
        const std::string whole = (dir / "whole").string();
        Output(play + streamed + " " + bin + "/pellorin-play '" + file.string() + "'" + args);
        // pellorin-play reads standard input whole, so this run is the whole-read reference.
        Output(play + whole + " " + bin + "/pellorin-play - < '" + file.string() + "'" + args);
        const std::string sent = FileBytes(streamed);
        EXPECT_EQ(sent, FileBytes(whole));
        // An empty capture counts as not played. More than two files must really play, so empty
        // captures cannot pass unnoticed.
        played += sent.empty() ? 0 : 1;
        fs::remove(streamed);
        fs::remove(whole);
    }
    fs::remove_all(dir);
    EXPECT_GT(played, 2u);
}

fs::path Example(const char* name) {
    return Source() / "examples" / name;
}

TEST(Session, MakesOneConversionPerTableAndSettings) {
    pipeline::Session session;
    session.loadFile(Example("sine-2ch.tsv").string(), {}, {});
    const auto first = session.conversion({});
    ASSERT_NE(first, nullptr);
    // Pointer equality: the same settings must return the cached conversion, not a new one.
    EXPECT_EQ(session.conversion({}), first) << "the same settings convert again";

    pipeline::Settings settings = session.settings();
    settings.conversion.boardRange = 0;
    session.setSettings(settings);
    const auto second = session.conversion({});
    ASSERT_NE(second, nullptr);
    // A settings change must make a new conversion object.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->settings.boardRange, 0);
    EXPECT_EQ(session.conversion({}), second) << "a settings change converts twice";
    // The earlier conversion, still held by a reader, stays as it was.
    EXPECT_EQ(first->settings.boardRange, 2);
    // The two range indices give different codes, so the old conversion was not changed in place.
    EXPECT_NE(first->codes->codes, second->codes->codes);
}

// The text, its lines and how it ends as the whole load cuts them.
void ExpectSameText(const waveform::FileText& got, const waveform::FileText& whole) {
    std::string gotScratch;
    std::string wholeScratch;
    EXPECT_EQ(got.view(0, got.size(), gotScratch), whole.view(0, whole.size(), wholeScratch));
    EXPECT_TRUE(got.lines() == whole.lines()) << "other lines";
    // The lines are compared one by one only when the line tables match, so the loop never reads
    // past either one.
    if (got.lines() == whole.lines()) {
        for (std::size_t i = 0; i < got.lineCount(); ++i)
            ASSERT_EQ(got.line(i, gotScratch), whole.line(i, wholeScratch)) << "line " << i;
    }
    EXPECT_EQ(got.maxCells(), whole.maxCells());
    EXPECT_EQ(got.reading(), whole.reading());
    EXPECT_EQ(got.end().nul, whole.end().nul);
    EXPECT_EQ(got.end().openLastLine, whole.end().openLastLine);
    EXPECT_EQ(got.end().change, whole.end().change);
    EXPECT_EQ(got.end().bytesRead, whole.end().bytesRead);
}

// The recordings and examples kept as tables: what the stream kept of each is
// what the whole load reads.
TEST(Session, AKeptTableOfARecordingIsTheWholeLoads) {
    std::size_t streamed = 0;
    for (const fs::path& file : Tables()) {
        SCOPED_TRACE(file.filename().string());
        pipeline::Session session;
        pipeline::LoadNeeds needs;
        needs.hint = false;
        try {
            // A bool adds 1 for each file that streamed; the total must end above zero.
            streamed += session.loadFile(file.string(), needs, {}).streamed;
        } catch (const waveform::LoadError&) {
            continue; // the whole load refuses it too, as pellorin-play says
        }
        ASSERT_NE(session.table(), nullptr);
        // The kept table's text, lines and end state must match those of a plain LoadTable of the
        // same file.
        ExpectSameText(session.table()->fileText(),
                       waveform::LoadTable(file.string()).table->fileText());
    }
    EXPECT_GT(streamed, 0u);
}

// A load that keeps the table converts as it reads too: the table is the
// whole load's, and its conversion for the load's settings is already made;
// where the stream gives up, the whole load gives the same.
TEST(Session, AKeptTableIsConvertedAsItIsRead) {
    const fs::path dir =
        fs::temp_directory_path() / ("pipeline-kept-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A header row plus 40,000 rows.
    std::string rows = "time\tvolts\tamps\n";
    for (int r = 0; r < 40'000; ++r)
        rows += std::to_string(r) + '\t' + std::to_string((r * 37) % 200 / 10.0 - 10) + '\t' +
                std::to_string((r * 11) % 97) + '\n';
    struct Case {
        const char* name;
        std::string text;
        bool streams;
    };
    // The cell that is no number stops the stream, and the table falls back to the whole load.
    const Case cases[] = {
        {"plain", rows, true},
        {"a cell that is no number", rows + "1\tx\t2\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "table.tsv";
        pipelinetest::WriteFile(file, c.text);
        pipeline::Session session;
        session.setSettings(SettingsFor(4, 3));
        const pipeline::Loaded& loaded = session.loadFile(file.string(), {}, {});
        EXPECT_EQ(loaded.streamed, c.streams);
        ASSERT_NE(session.table(), nullptr);
        const waveform::FileText& kept = session.table()->fileText();
        std::string scratch;
        // The kept text must equal the bytes written, byte for byte.
        EXPECT_EQ(kept.view(0, kept.size(), scratch), c.text);
        const auto conversion = session.conversion({});
        ASSERT_NE(conversion, nullptr);
        EXPECT_EQ(conversion->streamed, c.streams);
        // The conversion made during the load is the one returned, not made again.
        EXPECT_EQ(session.conversion({}), conversion) << "converted twice";

        const waveform::LoadedTable whole = waveform::LoadTable(file.string());
        ExpectSameText(session.table()->fileText(), whole.table->fileText());
        EXPECT_EQ(loaded.summary, whole.summary);
        EXPECT_EQ(session.table()->rowCount(), whole.table->rowCount());
        EXPECT_EQ(session.table()->columnCount(), whole.table->columnCount());
        std::shared_ptr<const waveform::Table> table = whole.table;
        pipeline::ConversionNeeds needs;
        needs.envelope = true;
        const pipeline::Conversion expected =
            pipeline::Convert(table, session.settings().conversionFor(3), needs, {});
        EXPECT_EQ(conversion->settings, expected.settings);
        EXPECT_EQ(conversion->warnings, expected.warnings);
        ASSERT_EQ(conversion->codes != nullptr, expected.codes != nullptr);
        if (!expected.codes) continue;
        EXPECT_TRUE(conversion->codes->codes == expected.codes->codes);
        ASSERT_NE(conversion->envelope, nullptr);
        EXPECT_TRUE(*conversion->envelope == *expected.envelope);
    }
    fs::remove_all(dir);
}

// Counts the entries of /proc/self/task, one per thread of this process on Linux.
std::size_t Threads() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

TEST(Session, AStoppedLoadLeavesNoTableAndNoThread) {
    // The baseline is taken before any load, so a thread left by a stopped load would show at the
    // end.
    const std::size_t threads = Threads();
    for (const bool keepTable : {true, false}) {
        pipeline::Session session;
        session.loadFile(Example("sine-2ch.tsv").string(), {}, {});
        ASSERT_NE(session.table(), nullptr);
        // The token is already stopped, so the second load throws Stopped.
        std::atomic<bool> flag{true};
        pipeline::LoadNeeds needs;
        needs.table = keepTable;
        EXPECT_THROW(
            session.loadFile(Example("ramp.csv").string(), needs, waveform::StopToken(flag)),
            waveform::Stopped);
        // The first load's table, conversion and summary are all gone: the stopped load left
        // nothing behind.
        EXPECT_EQ(session.table(), nullptr);
        EXPECT_EQ(session.conversion({}), nullptr);
        EXPECT_EQ(session.loaded().summary, "");
    }
    EXPECT_EQ(Threads(), threads);
}

TEST(Session, ReportsHowFarTheStreamHasRead) {
    pipeline::Session session;
    pipeline::LoadNeeds needs;
    // No table is kept, so the load streams and reports progress as it goes.
    needs.table = false;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
    session.loadFile(
        Example("sine-2ch.tsv").string(), needs, {},
        [&](std::uint64_t done, std::uint64_t total) { told.emplace_back(done, total); });
    ASSERT_FALSE(told.empty());
    const std::uint64_t size = fs::file_size(Example("sine-2ch.tsv"));
    // The last report must say the whole file was read, with done and total both equal to its
    // size.
    EXPECT_EQ(told.back(), std::make_pair(size, size));
}

} // namespace
