// The streamed path from a table's bytes to its codes gives exactly what the
// whole load and the conversion give, or nothing, for lines cut anywhere
// between pieces; it gives nothing where only the whole text can decide.
#include "waveform/StreamedCodes.h"
#include "TempDir.h"
#include "waveform/ConversionSettings.h"
#include "waveform/LoadError.h"
#include "waveform/Table.h"
#include "waveform/TableWarnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace waveform;
using namespace std::string_literals;

// This name goes into the loaded table's summary, so the streamed and whole loads must use the
// same one.
const std::string kName = "data/wave.tsv";

// The text as the input, read at any offset (from either thread).
ByteSource SourceOver(const std::string& text) {
    // The source keeps a reference to text, so text must outlive it. It returns 0 at or past the
    // end and a short count near the end.
    return [&text](std::uint64_t offset, char* into, std::size_t size) -> std::size_t {
        if (offset >= text.size()) return 0;
        const std::size_t count = std::min<std::uint64_t>(size, text.size() - offset);
        std::memcpy(into, text.data() + offset, count);
        return count;
    };
}

StreamSettings Settings(std::size_t pieceBytes, std::size_t channels, int range,
                        std::size_t padScans) {
    StreamSettings settings;
    settings.pieceBytes = pieceBytes;
    settings.channels = channels;
    settings.boardRange = range;
    settings.padScans = padScans;
    // Warnings and the envelope are switched on, so the comparisons cover them as well as the
    // codes.
    settings.warnings = true;
    settings.envelope = true;
    return settings;
}

// The whole load and the conversion as a freshly loaded table gets them;
// nothing when either fails.
std::optional<StreamedCodes> WholeLoad(const std::string& text, const StreamSettings& settings) {
    try {
        LoadedTable loaded = LoadTableText(text, kName);
        const int range = settings.boardRange;
        ConversionSettings conversion;
        conversion.channels = settings.channels;
        conversion.boardRange = range;
        // FreshColumnRanges puts every column on the board range, the same starting ranges the
        // streamed path is compared against.
        conversion.columnRanges = FreshColumnRanges(loaded.table->columnCount(), range);
        ScanBuffer buffer = BuildScanBuffer(*loaded.table, settings.channels,
                                            conversion.columnRanges, range, settings.padScans);
        std::vector<std::string> warnings =
            settings.warnings
                ? TableWarnings(*loaded.table, conversion, &buffer, nullptr, settings.advice)
                : std::vector<std::string>{};
        Envelope envelope(buffer);
        // head is the whole loaded table, and text is left null.
        return StreamedCodes{std::move(buffer),   std::move(loaded.summary), std::move(warnings),
                             std::move(envelope), std::move(loaded.table),   nullptr};
    } catch (const LoadError&) {
        return std::nullopt;
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

std::string Hex(std::uint16_t code) {
    char text[8];
    // Four upper-case hex digits plus the terminator fit in the 8-byte buffer.
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(code));
    return text;
}

// What differs between two envelopes; empty when nothing.
std::string EnvelopeDifference(const Envelope& got, const Envelope& whole) {
    // The sizes are compared first, so the later loops never index past either envelope's levels.
    if (got.channels() != whole.channels() || got.scans() != whole.scans() ||
        got.levels().size() != whole.levels().size())
        return "an envelope of " + std::to_string(got.levels().size()) + " levels over " +
               std::to_string(got.scans()) + " scans instead of " +
               std::to_string(whole.levels().size()) + " over " + std::to_string(whole.scans());
    for (std::size_t l = 0; l < got.levels().size(); ++l) {
        const Envelope::Level& a = got.levels()[l];
        const Envelope::Level& b = whole.levels()[l];
        if (a.span != b.span || a.entries != b.entries)
            return "envelope level " + std::to_string(l) + " has " + std::to_string(a.entries) +
                   " entries of " + std::to_string(a.span) + " instead of " +
                   std::to_string(b.entries) + " of " + std::to_string(b.span);
        for (std::size_t e = 0; e < b.min.size(); ++e)
            if (a.min[e] != b.min[e] || a.max[e] != b.max[e])
                return "envelope level " + std::to_string(l) + " value " + std::to_string(e) +
                       " is " + Hex(a.min[e]) + ".." + Hex(a.max[e]) + " instead of " +
                       Hex(b.min[e]) + ".." + Hex(b.max[e]);
    }
    return {};
}

// What differs between a streamed answer and the whole load's; empty when nothing.
std::string Difference(const StreamedCodes& got, const StreamedCodes& whole) {
    // Checks run in a fixed order and the first difference found is returned, so EXPECT_EQ against
    // "" prints just that one difference.
    if (got.summary != whole.summary)
        return "summary '" + got.summary + "' instead of '" + whole.summary + "'";
    if (got.buffer.channels != whole.buffer.channels)
        return std::to_string(got.buffer.channels) + " channels instead of " +
               std::to_string(whole.buffer.channels);
    if (got.buffer.rows != whole.buffer.rows)
        return std::to_string(got.buffer.rows) + " rows instead of " +
               std::to_string(whole.buffer.rows);
    if (got.buffer.codes.size() != whole.buffer.codes.size())
        return std::to_string(got.buffer.codes.size()) + " codes instead of " +
               std::to_string(whole.buffer.codes.size());
    const auto [at, wholeAt] =
        std::mismatch(got.buffer.codes.begin(), got.buffer.codes.end(), whole.buffer.codes.begin());
    if (at == got.buffer.codes.end()) {
        if (std::string envelope = EnvelopeDifference(got.envelope, whole.envelope);
            !envelope.empty())
            return envelope;
        // The streamed head is checked only when the whole load has one, and then it must have the
        // same column count.
        if (whole.head && (!got.head || got.head->columnCount() != whole.head->columnCount()))
            return "the first piece's table has other columns than the whole table";
        if (got.warnings == whole.warnings) return {};
        std::string text = "warnings\n";
        for (const std::string& w : got.warnings)
            text += "  " + w + "\n";
        text += "instead of\n";
        for (const std::string& w : whole.warnings)
            text += "  " + w + "\n";
        return text;
    }
    return "code " + std::to_string(at - got.buffer.codes.begin()) + " is " + Hex(*at) +
           " instead of " + Hex(*wholeAt);
}

// What differs between a kept text and the whole load's; empty when nothing.
std::string TextDifference(const FileText& got, const FileText& whole) {
    std::string gotScratch;
    std::string wholeScratch;
    // The bytes are compared first, then the line spans, each line as read, the widest line's cell
    // count, the cell reading and how the text ended.
    if (got.size() != whole.size() ||
        got.view(0, got.size(), gotScratch) != whole.view(0, whole.size(), wholeScratch))
        return "the text differs";
    if (got.lineCount() != whole.lineCount())
        return std::to_string(got.lineCount()) + " lines instead of " +
               std::to_string(whole.lineCount());
    for (std::size_t i = 0; i < got.lineCount(); ++i)
        if (got.lines()[i].begin != whole.lines()[i].begin ||
            got.lines()[i].end != whole.lines()[i].end)
            return "line " + std::to_string(i) + " is [" + std::to_string(got.lines()[i].begin) +
                   ", " + std::to_string(got.lines()[i].end) + ") instead of [" +
                   std::to_string(whole.lines()[i].begin) + ", " +
                   std::to_string(whole.lines()[i].end) + ")";
    for (std::size_t i = 0; i < got.lineCount(); ++i)
        if (got.line(i, gotScratch) != whole.line(i, wholeScratch))
            return "line " + std::to_string(i) + " reads '" + gotScratch + "'";
    if (got.maxCells() != whole.maxCells())
        return std::to_string(got.maxCells()) + " cells at most instead of " +
               std::to_string(whole.maxCells());
    if (got.reading() != whole.reading()) return "another cell reading";
    const TextEnd& a = got.end();
    const TextEnd& b = whole.end();
    if (a.nul != b.nul || a.nulDropped != b.nulDropped || a.openLastLine != b.openLastLine ||
        a.change != b.change || a.bytesRead != b.bytesRead)
        return "the text ends otherwise";
    return {};
}

// Either sets no demand on whether a result comes, but any result that does come must still match
// the whole load.
enum class Want { Either, Result, None };

// Streams `text` and compares with `whole`; `want` says whether a result must
// come or must not.
void ExpectStreamed(const std::string& text, std::uint64_t sizeHint, const StreamSettings& settings,
                    const std::optional<StreamedCodes>& whole, Want want) {
    SCOPED_TRACE("piece " + std::to_string(settings.pieceBytes) + ", " +
                 std::to_string(settings.channels) + " channels, range " +
                 std::to_string(settings.boardRange) + ", padding " +
                 std::to_string(settings.padScans));
    // Every byte is handed over once, as it was read: the kept text is the input.
    std::string kept(text.size(), '\0');
    StreamSettings keeping = settings;
    keeping.keep = [&kept](std::uint64_t offset, std::string_view bytes) {
        // ASSERT_LE inside the lambda returns only from the lambda, so the copy is skipped while
        // streaming goes on.
        ASSERT_LE(offset + bytes.size(), kept.size());
        std::copy(bytes.begin(), bytes.end(), kept.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    // The text kept with its lines is the whole load's (an input of another
    // size than promised is left to the whole load).
    keeping.keepText = sizeHint == text.size();
    const std::optional<StreamedCodes> got =
        StreamCodes(SourceOver(text), sizeHint, kName, keeping);
    if (got) {
        ASSERT_TRUE(whole.has_value()) << "a result where the whole load fails";
        EXPECT_EQ(Difference(*got, *whole), "");
        EXPECT_TRUE(kept == text) << "the bytes handed over are not the input";
        if (keeping.keepText) {
            ASSERT_NE(got->text, nullptr);
            // The reference text is cut from the whole input with no size change and with the
            // input's full length read.
            const std::shared_ptr<const FileText> wholeText =
                MakeFileText(text, 0, {}, SizeChange::None, text.size());
            EXPECT_EQ(TextDifference(*got->text, *wholeText), "");
            // Small blocks: most are cut between pieces and packed from staging.
            for (const std::size_t block : {std::size_t{6}, std::size_t{33}}) {
                // Blocks of 6 and 33 bytes are both far smaller than most pieces.
                keeping.keptBlockBytes = block;
                const std::optional<StreamedCodes> packed =
                    StreamCodes(SourceOver(text), sizeHint, kName, keeping);
                ASSERT_TRUE(packed.has_value()) << "blocks of " << block;
                EXPECT_EQ(TextDifference(*packed->text, *wholeText), "") << "blocks of " << block;
            }
        }
    }
    if (want == Want::Result) {
        EXPECT_TRUE(got.has_value()) << "no result";
    } else if (want == Want::None) {
        EXPECT_FALSE(got.has_value()) << "a result";
    }
}

std::string Repeat(std::string_view line, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += line;
    return text;
}

// Sixty rows of two integer columns, some hundreds of bytes in all.
std::string IntegerRows(char separator) {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += std::to_string(i) + separator + std::to_string(i % 7) + "\n";
    return text;
}

struct Fixture {
    const char* name;
    std::string text;
    Want want;
    // For Want::None: where the byte that needs the whole load is; a piece
    // too large to leave it after the first piece may give either answer.
    std::size_t at = 0;
    std::size_t fromChannels = 1; // Want::None only on this many channels or more
};

std::vector<Fixture> Fixtures() {
    const std::string tabs = IntegerRows('\t');
    const std::string commas = IntegerRows(',');
    const std::string plain = "0\t1.5\t-2\n0.001\t2.5\t-1\n0.002\t3.5\t0\n0.003\t4.5\t1\n";
    std::string crlf = plain;
    // A '\r' goes in before each '\n', and at += 2 steps past the pair just made.
    for (std::size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2)
        crlf.insert(at, 1, '\r');
    // Result fixtures must stream once a single piece holds the whole text. None fixtures hold
    // something that only the whole text can settle.
    return {
        {"plain TSV", plain, Want::Result},
        {"plain CSV", "0,1.5,-2\n0.001,2.5,-1\n0.002,3.5,0\n0.003,4.5,1\n", Want::Result},
        {"CRLF", crlf, Want::Result},
        {"a lone CR in an LF text", "1\t2\n3\t4\r5\t6\n7\t8\n", Want::Result},
        {"no break after the last line", "1\t2\n3\t4\n5\t6", Want::Result},
        {"CRLF and no break after the last line", "1,2\r\n3,4\r\n5,6", Want::Result},
        {"blank lines", "1\t2\n\n3\t4\n\n\n5\t6\n\n", Want::Result},
        {"a blank first line", "\n1\t2\n3\t4\n", Want::Result},
        {"rows narrower than the first", "1\t2\t3\n4\t5\n6\n\t7\n8\t9\t10\n", Want::Result},
        {"a header line", "time\tvolts\n0\t1\n1\t2\n2\t3\n", Want::Result},
        {"a column's first number in row 3", "t\tv\tw\n0\tx\t1\n1\t2.5\t\n2\t3\t4\n", Want::Result},
        {"exponents, spaces and '+'", "1e-3\t+2.5\n 2.5E+0\t-1e1\n+.5\t 3 \n4 \t.25e1\n",
         Want::Result},
        {"more than 15 digits",
         "0.12345678901234567890\t1.00000000000000000001\n"
         "3.14159265358979323846\t-2.71828182845904523536\n"
         "12345678901234567.5\t0.0000000000000000000012\n",
         Want::Result},
        {"clamped values", "100\t-100\n-0.0\t1e300\n5\t10\n-1e-300\t-5\n", Want::Result},
        {"one column", "1\n2\n-3\n4.5\n", Want::Result},
        {"a last line cut off", tabs + "60", Want::Result},
        {"rows without a number later", tabs + "\t\n\n\t\n" + tabs + "\t\n" + tabs, Want::Result},
        {"a header and a time column in ms",
         "Time (ms)\tVolt\n" +
             [] {
                 std::string rows;
                 for (int i = 0; i < 90; ++i)
                     rows += std::to_string(i * 0.5) + "\t" + std::to_string(i % 9 - 4) + "\n";
                 return rows;
             }(),
         Want::Result},
        {"header lines without a number", "name\tvalue\nunit\tV\n\t\n" + tabs, Want::Result},
        {"tabs with decimal commas", "0,5\t1,25\n2\t3,75\n", Want::Either},
        {"a NUL in the middle",
         "1\t2\n3\t4\0"
         "5\n6\t7\n"s,
         Want::None},
        {"a NUL at the end", tabs + std::string(1, '\0'), Want::None},
        {"a byte order mark",
         "\xEF\xBB\xBF"
         "1\t2\n3\t4\n",
         Want::None},
        {"UTF-16",
         "\xFF\xFE"
         "1\0\t\0"
         "2\0\n\0"
         "3\0\t\0"
         "4\0\n\0"s,
         Want::None},
        {"UTF-16 without a byte order mark",
         "1\0\t\0"
         "2\0\n\0"
         "3\0\t\0"s,
         Want::None},
        {"';' in a comma text", commas + "7;8,9\n" + commas, Want::None},
        {"';' in the first line of a comma text", "a;b,c\n" + commas, Want::None},
        {"a cell that is no number far down", tabs + "5\t1.2.3\n" + tabs, Want::None, 0, 2},
        {"a comma in a tab text later", tabs + "8,5\t7\n" + tabs, Want::None, tabs.size()},
        {"a tab in a comma text later", commas + "7\t8\n" + commas, Want::None, commas.size()},
        {"a wider row later", tabs + "1\t2\t3\n" + tabs, Want::None, tabs.size(), 3},
        {"a column's first number later", Repeat("1\tx\n", 80) + "2\t3\n" + tabs, Want::None,
         80 * 4},
    };
}

TEST(StreamCodes, GivesTheWholeLoadsCodesOrNothingForEveryPieceSize) {
    // Every board range once, one to more channels than any fixture has columns.
    const struct {
        std::size_t channels;
        int range;
        std::size_t pad;
    } conversions[] = {{1, 0, 19}, {2, 1, 0}, {16, 2, 19}, {2, 3, 5}};
    for (const Fixture& fixture : Fixtures()) {
        SCOPED_TRACE(fixture.name);
        const std::string& text = fixture.text;
        for (const auto& c : conversions) {
            const std::optional<StreamedCodes> whole =
                WholeLoad(text, Settings(1, c.channels, c.range, c.pad));
            if (fixture.want == Want::Result) {
                ASSERT_TRUE(whole.has_value());
            }
            for (const std::size_t piece :
                 {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{64},
                  std::size_t{4096}, text.size() + 1}) {
                Want want = Want::Either;
                if (fixture.want == Want::Result && piece > text.size()) want = Want::Result;
                // None is demanded on enough channels when the deciding byte can be anywhere (at
                // == 0) or lies at least four pieces in. For the tab text with a comma later, at =
                // 290: a piece of 64 gives 256 ≤ 290 and demands None, while 4096 leaves Either.
                if (fixture.want == Want::None && c.channels >= fixture.fromChannels &&
                    (fixture.at == 0 || 4 * piece <= fixture.at))
                    want = Want::None;
                ExpectStreamed(text, text.size(), Settings(piece, c.channels, c.range, c.pad),
                               whole, want);
            }
        }
    }
}

TEST(StreamCodes, LeavesACellThatIsNoNumberToTheWholeLoadsMessage) {
    const std::string text = IntegerRows('\t') + "5\t1.2.3\n" + IntegerRows('\t');
    for (const std::size_t piece : {7, 64, 4096}) {
        // The streamed path gives nothing for a bad cell, so the message has to come from the
        // whole load.
        EXPECT_FALSE(StreamCodes(SourceOver(text), text.size(), kName, Settings(piece, 2, 0, 0)))
            << piece;
    }
    const LoadedTable loaded = LoadTableText(text, kName);
    try {
        BuildScanBuffer(*loaded.table, 2, FreshColumnRanges(2, 0), 0);
        FAIL() << "converted";
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "'1.2.3' is not a valid floating point value");
        EXPECT_EQ(e.line, 61u);
        EXPECT_EQ(e.column, 2u);
    }
}

// A random decimal: sign, digits, sometimes more than 15 of them or an exponent.
std::string RandomNumber(std::mt19937& random) {
    std::string text;
    // kind is below 30 for a '-' in 30 of 100 cases and at least 95 for a '+' in 5, never both.
    // kind % 3 picks 0..99 for the whole part, kind % 17 picks 12 to 21 decimals, and kind % 23
    // adds "e-0" to "e-2".
    const unsigned kind = random() % 100;
    if (kind < 30) text += '-';
    if (kind >= 95) text += '+';
    text += std::to_string(random() % (kind % 3 == 0 ? 100 : 10));
    const std::size_t decimals = kind % 17 == 0 ? 12 + random() % 10 : random() % 7;
    if (decimals) text += '.';
    for (std::size_t i = 0; i < decimals; ++i)
        text += char('0' + random() % 10);
    if (kind % 23 == 0) text += "e-" + std::to_string(random() % 3);
    return text;
}

// A table of a few thousand rows. A messy one mixes its line breaks and has
// blank lines, empty cells and rows narrower than the others.
std::string RandomTable(std::mt19937& random, char separator, bool messy) {
    const std::size_t columns = 1 + random() % 5;
    const std::size_t rows = 1500 + random() % 1500;
    const char* const breaks[] = {"\n", "\r\n", "\r"};
    // Only LF or CRLF is picked at first. A lone CR appears only in messy rows, which pick again
    // for every row.
    const char* lineBreak = breaks[random() % 2];
    std::string text;
    if (random() % 2) {
        for (std::size_t c = 0; c < columns; ++c)
            text += (c ? std::string(1, separator) : std::string()) + "ch" + std::to_string(c);
        text += lineBreak;
    }
    for (std::size_t r = 0; r < rows; ++r) {
        std::size_t cells = columns;
        if (messy) {
            lineBreak = breaks[random() % 3];
            if (random() % 30 == 0)
                cells = 0;
            else if (random() % 20 == 0)
                cells = 1 + random() % columns;
        }
        for (std::size_t c = 0; c < cells; ++c) {
            if (c) text += separator;
            // Row 0 has every cell filled; in messy rows after it, about one cell in 25 is left
            // empty.
            if (!messy || r == 0 || random() % 25 != 0) text += RandomNumber(random);
        }
        // The last row gets a line break only half the time.
        if (r + 1 < rows || random() % 2) text += lineBreak;
    }
    return text;
}

// Small pieces, more often the smallest.
std::size_t RandomPiece(std::mt19937& random, std::size_t largest) {
    // bits is uniform from 1 to 12 and the piece uniform below 2^bits, so small pieces come up
    // more often. The piece is capped at largest.
    const std::size_t bits = 1 + random() % 12;
    return std::min<std::size_t>(largest, 1 + random() % (std::size_t{1} << bits));
}

// Without warnings or an envelope, a row wider than the first piece's streams
// where it adds no channel: the kept text counts its cells as the whole cut does.
TEST(StreamCodes, AKeptTextCountsTheWidestLineOfAnyPiece) {
    const std::string rows = Repeat("1\t2\n", 40);
    const std::string text = rows + "3\t4\t5\t6\n" + rows;
    const std::shared_ptr<const FileText> whole =
        MakeFileText(text, 0, {}, SizeChange::None, text.size());
    for (const std::size_t piece : {std::size_t{8}, std::size_t{64}, text.size() + 1}) {
        SCOPED_TRACE("piece " + std::to_string(piece));
        StreamSettings settings;
        settings.pieceBytes = piece;
        // Warnings and the envelope are off here, and only 2 channels play, yet maxCells must
        // still be 4 from the wider row.
        settings.channels = 2;
        settings.keepText = true;
        const std::optional<StreamedCodes> got =
            StreamCodes(SourceOver(text), text.size(), kName, settings);
        ASSERT_TRUE(got.has_value());
        ASSERT_NE(got->text, nullptr);
        EXPECT_EQ(got->text->maxCells(), 4u);
        EXPECT_EQ(TextDifference(*got->text, *whole), "");
    }
}

TEST(StreamCodes, GivesTheWholeLoadsCodesOrNothingForRandomTables) {
    std::mt19937 random(20);
    for (int table = 0; table < 12; ++table) {
        // Tables alternate between tab and comma separators, and every third one is messy.
        const char separator = table % 2 ? ',' : '\t';
        const bool messy = table % 3 == 0;
        const std::string text = RandomTable(random, separator, messy);
        SCOPED_TRACE("table " + std::to_string(table) + " of " + std::to_string(text.size()) +
                     " bytes");
        const std::size_t channels = 1 + random() % 8;
        const int range = static_cast<int>(random() % 4);
        const std::size_t pad = random() % 30;
        const auto whole = WholeLoad(text, Settings(1, channels, range, pad));
        ASSERT_TRUE(whole.has_value()) << text.substr(0, 200);
        for (int run = 0; run < 3; ++run)
            ExpectStreamed(text, text.size(),
                           Settings(RandomPiece(random, 4096), channels, range, pad), whole,
                           Want::Either);
        // A plain table streams whenever its first piece holds some lines.
        const std::size_t piece = 256 + random() % 4096;
        // Messy tables may still give nothing even with a piece of 256 bytes or more.
        ExpectStreamed(text, text.size(), Settings(piece, channels, range, pad), whole,
                       messy ? Want::Either : Want::Result);
    }
}

std::string FileBytes(const std::filesystem::path& path) {
    // The file is read in binary mode so CR bytes and NUL bytes reach the test unchanged.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StreamCodes, GivesTheWholeLoadsCodesAndWarningsForTheExamplesAndRealRecordings) {
    const char* source = std::getenv("PELLORIN_SOURCE");
    // The source root comes from the environment or defaults to the current directory. Directories
    // that do not exist are skipped.
    const std::filesystem::path root(source ? source : ".");
    std::size_t streamed = 0;
    for (const auto& dir : {root / "examples", root / ".." / "shared" / "testdata" / "real"}) {
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string text = FileBytes(entry.path());
            SCOPED_TRACE(entry.path().filename().string());
            for (const auto& [channels, range] : {std::pair{2u, 2}, {8u, 0}, {1u, 1}}) {
                const auto whole = WholeLoad(text, Settings(1, channels, range, 19));
                for (const std::size_t piece :
                     {std::size_t{97}, std::size_t{1024}, text.size() + 1}) {
                    const StreamSettings settings = Settings(piece, channels, range, 19);
                    ExpectStreamed(text, text.size(), settings, whole, Want::Either);
                    streamed += StreamCodes(SourceOver(text), text.size(), kName, settings) ? 1 : 0;
                }
            }
        }
    }
    // At least one file must actually stream, so the test cannot pass on Either alone.
    EXPECT_GT(streamed, 0u);
}

std::string PlainTable(std::size_t rows) {
    std::mt19937 random(7);
    std::string text = "time\tvolts\tamps\n";
    for (std::size_t r = 0; r < rows; ++r)
        text +=
            std::to_string(r) + '\t' + RandomNumber(random) + '\t' + RandomNumber(random) + '\n';
    return text;
}

TEST(StreamCodes, ReadsTheInputToItsEndWhateverItsSizeWasSaidToBe) {
    const std::string text = PlainTable(2000);
    const StreamSettings settings = Settings(512, 3, 3, 19);
    const auto whole = WholeLoad(text, settings);
    ASSERT_TRUE(whole.has_value());
    struct Case {
        const char* name;
        std::uint64_t sizeHint;
        Want want;
    };
    // A hint below the true size stands for a file that grew, and a hint above it for one that
    // shrank. Either way the input is read to its end, and keepText is only on when the hint is
    // exact.
    const Case cases[] = {
        {"as said", text.size(), Want::Result},
        {"grown by a few pieces", text.size() - 2000, Want::Result},
        {"shrunk to half", 2 * text.size(), Want::Result},
        {"grown to twice", text.size() / 2, Want::Either},
        {"of no size", 0, Want::Either},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectStreamed(text, c.sizeHint, settings, whole, c.want);
    }
}

TEST(StreamCodes, ThrowsStoppedWhenAStopIsAskedFor) {
    const std::string text = PlainTable(2000);
    // The stop is set before the call, so streaming must throw Stopped rather than return a
    // result.
    const std::atomic<bool> stop{true};
    EXPECT_THROW(
        StreamCodes(SourceOver(text), text.size(), kName, Settings(512, 3, 0, 0), StopToken(stop)),
        Stopped);
}

// An input that cannot be read on from some offset: the read's failure comes
// through, never a table cut short.
TEST(StreamCodes, PassesOnTheFailureOfAnInputThatCannotBeRead) {
    const std::string text = PlainTable(2000);
    for (const std::size_t failAt :
         {std::size_t{0}, std::size_t{100}, text.size() / 2, text.size() - 1}) {
        SCOPED_TRACE("fails at " + std::to_string(failAt));
        // Any read that reaches failAt throws. The LoadError must come out of StreamCodes, not a
        // shorter table or nothing.
        const ByteSource failing = [&](std::uint64_t offset, char* into, std::size_t size) {
            if (offset + size > failAt) throw LoadError("cannot read: Input/output error");
            return SourceOver(text)(offset, into, size);
        };
        try {
            const auto got = StreamCodes(failing, text.size(), kName, Settings(256, 3, 0, 0));
            ADD_FAILURE() << (got ? "a table" : "nothing") << " instead of the read's failure";
        } catch (const LoadError& e) {
            EXPECT_EQ(std::string(e.what()), "cannot read: Input/output error");
        }
    }
}

TEST(StreamFileCodes, GivesTheWholeLoadsCodesForAFile) {
    const TempDir dir;
    // The header plus 50000 rows gives the 50001 rows and 3 columns in the expected summary.
    const std::string file = dir.write("big.tsv", PlainTable(50'000));
    StreamSettings settings;
    settings.channels = 4;
    settings.boardRange = 1;
    settings.padScans = 19;
    settings.envelope = true;
    const auto got = StreamFileCodes(file, settings);
    ASSERT_TRUE(got.has_value());
    const LoadedTable loaded = LoadTable(file);
    ScanBuffer buffer =
        BuildScanBuffer(*loaded.table, 4, FreshColumnRanges(loaded.table->columnCount(), 1), 1, 19);
    Envelope envelope(buffer);
    // Warnings are off by default in these settings, so the whole load's warnings are empty.
    const StreamedCodes whole{std::move(buffer),   loaded.summary, {},
                              std::move(envelope), loaded.table,   nullptr};
    EXPECT_EQ(got->summary, "big.tsv - 50001 Rows, 3 Cols");
    EXPECT_EQ(Difference(*got, whole), "");
}

TEST(StreamFileCodes, GivesNothingForWhatIsNoReadableFile) {
    const TempDir dir;
    dir.write("empty.tsv", "");
    // An empty name, a missing file and an empty file each give nothing rather than throwing.
    for (const char* name : {"", "missing.tsv", "empty.tsv"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(StreamFileCodes(dir.path(name), StreamSettings{}).has_value());
    }
}

} // namespace
