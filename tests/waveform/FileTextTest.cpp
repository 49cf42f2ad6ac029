#include "waveform/FileText.h"
#include "TempDir.h"
#include "waveform/LineCut.h"
#include "waveform/LoadError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using waveform::CutLines;
using Lines = std::vector<std::string>;

// The lines a reading leaves out are cut as the table's lines are: a CR LF
// is one break, a NUL ends the text.
TEST(LineStartAfter, FindsWhereTheLineAfterTheLinesLeftOutBegins) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        std::size_t from, lines, start;
    };
    const Case cases[] = {
        {"a\nb\nc", 0, 1, 2},
        {"a\nb\nc", 0, 0, 0},
        {"a\r\nb\r\nc", 0, 1, 3},
        {"a\r\nb\r\nc", 0, 2, 6},
        {"a\rb", 0, 1, 2},
        {"a\n\nb", 0, 2, 3},
        {"a\r\n\r\nb", 0, 2, 5},
        {"a\nb", 0, 5, 3},
        {"a\0b\nc"s, 0, 1, 1},
        {"x\r\n", 0, 1, 3},
        {std::string(70, 'x') + "\r\nz", 0, 1, 72},
        {std::string(63, 'x') + "\r\nz", 0, 1, 65},
        {"\xef\xbb\xbfh\nv", 3, 1, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(waveform::detail::LineStartAfter(c.text, c.from, c.lines), c.start)
            << "'" << c.text << "', " << c.lines << " lines";
}

Lines LinesOf(const waveform::FileText& text) {
    Lines out;
    std::string scratch;
    for (std::size_t i = 0; i < text.lineCount(); ++i)
        out.emplace_back(text.line(i, scratch));
    return out;
}

Lines Cut(std::string text) {
    return LinesOf(CutLines(std::move(text)));
}

TEST(CutLines, CutsAtEveryKindOfBreak) {
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"1\t2\r\n3\t4\r\n", {"1\t2", "3\t4"}},
        {"1\t2\n3\t4\n", {"1\t2", "3\t4"}},
        {"1\t2\r3\t4\r", {"1\t2", "3\t4"}},
        {"1\t2\n3\t4", {"1\t2", "3\t4"}}, // no final break loses nothing
        {"a\n\nb\n", {"a", "", "b"}},     // an empty line in the middle is a line
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}}, // LF CR is two breaks
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"\r\n", {""}},
        {"x", {"x"}},
        {"", {}},
        {std::string("a\nb\0c\nd", 7), {"a", "b"}}, // the text ends at its first NUL
        {std::string("a\r\0\nb", 5), {"a"}},
        {std::string("\0a\nb", 4), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cut(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(CutLines, NormalizedTextEndsEveryLineWithCrLf) {
    EXPECT_EQ(CutLines("a\tb\nc\rd").normalized(), "a\tb\r\nc\r\nd\r\n");
    EXPECT_EQ(CutLines("\n\n").normalized(), "\r\n\r\n");
    EXPECT_EQ(CutLines("").normalized(), "");
}

TEST(CutLines, CountsTheCellsOfTheWidestLine) {
    EXPECT_EQ(CutLines("1\n1\t2\t3\n1\t2\n").maxCells(), 3u);
    EXPECT_EQ(CutLines("\n").maxCells(), 1u);
    EXPECT_EQ(CutLines("").maxCells(), 0u);
    EXPECT_EQ(CutLines(std::string("1\t2\n\0\t\t\t", 8)).maxCells(), 2u);
    // The constructor counts for itself when not told.
    const waveform::FileText given("a\tb\tc", {{0, 5}});
    EXPECT_EQ(given.maxCells(), 3u);
}

// A plain byte-by-byte reading of the rules, to compare the fast cutter with.
struct Reference {
    Lines lines;
    std::size_t maxCells = 0;
};

Reference ReferenceCut(const std::string& text) {
    Reference ref;
    std::string line;
    bool open = false;
    const auto end = [&] {
        ref.maxCells =
            std::max<std::size_t>(ref.maxCells, std::count(line.begin(), line.end(), '\t') + 1);
        ref.lines.push_back(line);
        line.clear();
        open = false;
    };
    for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
        if (text[i] == '\r') {
            end();
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            end();
        } else {
            line += text[i];
            open = true;
        }
    }
    if (open) end();
    return ref;
}

TEST(CutLines, AgreesWithAPlainReadingOnRandomTexts) {
    // Breaks, tabs and NULs at every offset, across the cutter's 64-byte blocks.
    std::mt19937 random(7);
    const char alphabet[] = {'\r', '\n', '\t', 'x', '1', '.', ',', '\0'};
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 300, 'x');
        const int kinds = round % 100 == 0 ? 8 : 7; // a NUL now and then
        for (char& c : text)
            c = alphabet[random() % kinds];
        const Reference ref = ReferenceCut(text);
        const waveform::FileText cut = CutLines(text);
        ASSERT_EQ(LinesOf(cut), ref.lines) << testing::PrintToString(text);
        ASSERT_EQ(cut.maxCells(), ref.maxCells) << testing::PrintToString(text);
    }
}

TEST(CutLines, CutsALargeTextInTwoHalvesLikeAPlainReading) {
    // Large texts are cut in two halves on two threads, at the first LF from
    // the middle; random breaks, tabs and NULs around the middle try the seam.
    std::mt19937 random(11);
    const char alphabet[] = {'\r', '\n', '\t', 'x', '\0'};
    std::string filler;
    while (filler.size() < (std::size_t{17} << 20))
        filler += "1.5\t2.5\n";
    for (int round = 0; round < 16; ++round) {
        std::string text = filler;
        const std::size_t middle = text.size() / 2;
        const std::size_t window = round < 8 ? 8 : 200;
        for (std::size_t i = middle - window; i < middle + window; ++i)
            text[i] = alphabet[random() % (round % 4 == 0 ? 5 : 4)];
        if (round == 1) text[middle] = '\n', text[middle - 1] = '\r'; // CR LF at the seam
        if (round == 2) text.replace(middle + 5, 3, "\t\t\t");        // widest line after it
        if (round == 3) std::replace(text.begin() + middle, text.end(), '\n', '\r'); // no LF after
        if (round == 5) text[middle + window + 3] = '\0'; // the text ends in the second half
        const Reference ref = ReferenceCut(text);
        const waveform::FileText cut = CutLines(text);
        ASSERT_EQ(cut.lineCount(), ref.lines.size()) << "round " << round;
        ASSERT_EQ(LinesOf(cut), ref.lines) << "round " << round;
        ASSERT_EQ(cut.maxCells(), ref.maxCells) << "round " << round;
    }
}

TEST(ReadFileText, TurnsCommasIntoTabsOnlyWithoutAnyTab) {
    TempDir dir;
    auto csv = waveform::ReadFileText(dir.write("a.csv", "0.5,1.0\n0.5,1.0\n"));
    EXPECT_EQ(LinesOf(*csv), (Lines{"0.5\t1.0", "0.5\t1.0"}));
    auto mixed = waveform::ReadFileText(dir.write("b.tsv", "0.5,1.0\n0.5,1.0\n\t\n"));
    EXPECT_EQ(LinesOf(*mixed), (Lines{"0.5,1.0", "0.5,1.0", "\t"}));
    // A tab after the end of the text (behind a NUL) does not count.
    auto behindNul = waveform::ReadFileText(dir.write("c.csv", std::string("1,2\n\0\t", 6)));
    EXPECT_EQ(LinesOf(*behindNul), (Lines{"1\t2"}));
}

TEST(ReadFileText, RefusesATextWithoutLines) {
    TempDir dir;
    for (const std::string& bytes : {std::string(), std::string("\0\n1\t2\n", 6)}) {
        try {
            waveform::ReadFileText(dir.write("none.tsv", bytes));
            ADD_FAILURE() << "loaded " << testing::PrintToString(bytes);
        } catch (const waveform::LoadError& e) {
            EXPECT_STREQ(e.what(), "holds no lines");
        }
    }
}

} // namespace
