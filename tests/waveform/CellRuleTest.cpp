// The rule that makes a text without tabs tab-separated: commas, or
// semicolons with decimal commas.
#include "waveform/CellRule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using waveform::detail::ApplyCellRule;

std::string Applied(std::string text) {
    ApplyCellRule(text);
    return text;
}

TEST(CellRule, SemicolonsWithDecimalCommasAndEverythingElseAsTheCommaRuleReadsIt) {
    struct Case {
        std::string text;
        std::string applied;
    };
    const Case cases[] = {
        // A spreadsheet export with a decimal comma: ';' separates, ',' is the point.
        {"x; y\n0,05;0,35\n1,5;2\n", "x\t y\n0.05\t0.35\n1.5\t2\n"},
        {"t;v\r\n0,1;2,5\r\n;\r\n\r\n-3,25;+1,0E-3\r\n",
         "t\tv\r\n0.1\t2.5\r\n\t\r\n\r\n-3.25\t+1.0E-3\r\n"},
        {"0,5;1", "0.5\t1"},
        // The text ends at its first NUL, before the rule looks at it.
        {std::string("1,5;2\0x,y\n", 10), "1.5\t2"},
        // The comma rule, as before.
        {"0.5,1.0\n0.5,1.0\n", "0.5\t1.0\n0.5\t1.0\n"},
        {"1,2\n3,4\n", "1\t2\n3\t4\n"},
        {"X,CH1,\r\n-5.9e-06,4.40,\r\n", "X\tCH1\t\r\n-5.9e-06\t4.40\t\r\n"},
        // A ';' in a comma table: a comma next to something else than two digits.
        {"a;b,c\n1,2\n", "a;b\tc\n1\t2\n"},
        {"\"a;b\",\"c\"\n1,2\n", "\"a;b\"\t\"c\"\n1\t2\n"},
        {"1;2,-3\n", "1;2\t-3\n"},
        {"1;2 ,3\n", "1;2 \t3\n"},
        {",1;2\n", "\t1;2\n"},
        {"1;2,\n", "1;2\t\n"},
        // A line with a comma and no ';' is a comma table's line.
        {"# x;y\n1,2\n3,4\n", "# x;y\n1\t2\n3\t4\n"},
        {"1,5;2,5\n1,5\n", "1\t5;2\t5\n1\t5\n"},
        {"1,5;2,5\r3,5\r", "1\t5;2\t5\r3\t5\r"},
        {"1,5;2,5\r3,5\r\n", "1\t5;2\t5\r3\t5\r\n"},
        {"1,5;2,5\r3,5", "1\t5;2\t5\r3\t5"},
        // Every kind of line break ends a line.
        {"1,5;2,5\r3,5;1\r", "1.5\t2.5\r3.5\t1\r"},
        {"1,5;2,5\r\n3,5;1", "1.5\t2.5\r\n3.5\t1"},
        {"1,5;2,5\r\n3,5,6\n", "1\t5;2\t5\r\n3\t5\t6\n"},
        // A tab before any NUL: the text is tab-separated and stays as it is.
        {"1,5;2\t3\n", "1,5;2\t3\n"},
        {std::string("1,2\0\t3", 6), "1\t2"},
        // No ';' at all: the comma rule.
        {"", ""},
        {"1\n2\n", "1\n2\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Applied(c.text), c.applied) << c.text;
}

// Each further reading applies only where the tab and comma rules read no number.
TEST(CellRule, SemicolonsWithPointsAndTabsWithDecimalCommasWhereNothingElseReads) {
    using waveform::CellReading;
    struct Case {
        std::string text;
        std::size_t from;
        std::string applied;
        CellReading reading;
    };
    const Case cases[] = {
        {"1;2\n3;4\n", 0, "1\t2\n3\t4\n", CellReading::Semicolons},
        {"t; v\r\n1.5;2.5\r\n\r\n-3;1e-3", 0, "t\t v\r\n1.5\t2.5\r\n\r\n-3\t1e-3",
         CellReading::Semicolons},
        // A line without ';' or any comma keeps the comma rule (which changes nothing).
        {"# note\n1.5;2.5\n", 0, "# note\n1.5;2.5\n", CellReading::Commas},
        {"a;b,c\n1.5;2\n", 0, "a;b\tc\n1.5;2\n", CellReading::Commas},
        {"\t0,914018\t1,204792\n-0,5\t3\n", 0, "\t0.914018\t1.204792\n-0.5\t3\n",
         CellReading::TabsDecimalCommas},
        // A '.' beside a digit, a comma not between digits or a ';': tabs as they are.
        {"1,5\t2.5\n", 0, "1,5\t2.5\n", CellReading::Tabs},
        {"Separator\t,\n1,5\t2\n", 0, "Separator\t,\n1,5\t2\n", CellReading::Tabs},
        {"1,5;2\t3\n", 0, "1,5;2\t3\n", CellReading::Tabs},
        {"a, b\t1\n", 0, "a, b\t1\n", CellReading::Tabs},
        {"X.Y\t1,5\n", 0, "X.Y\t1.5\n", CellReading::TabsDecimalCommas},
        // Only the text from `from` on is judged and rewritten.
        {"Separator\t,\n\t1,5\t2\n", 12, "Separator\t,\n\t1.5\t2\n",
         CellReading::TabsDecimalCommas},
        {"x,y\n1;2\n", 4, "x,y\n1\t2\n", CellReading::Semicolons},
        {"x;y\n1,5\n", 4, "x;y\n1\t5\n", CellReading::Commas},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(ApplyCellRule(text, c.from), c.reading) << c.text;
        EXPECT_EQ(text, c.applied) << c.text;
    }
}

TEST(CellRule, DecidesOnTheWholeTextNotItsStart) {
    std::string lines;
    for (int i = 0; i < 500; ++i)
        lines += std::to_string(i) + "," + std::to_string(i % 7) + ";" + std::to_string(i) + ",5\n";
    std::string expected = lines;
    for (char& c : expected)
        c = c == ';' ? '\t' : c == ',' ? '.' : c;
    EXPECT_EQ(Applied(lines), expected);

    // One comma table line far into the text keeps the comma rule everywhere.
    for (const std::string& tail : {std::string("7,x\n"), std::string("7,8\n")}) {
        std::string mixed = lines + tail;
        std::string commas = mixed;
        std::replace(commas.begin(), commas.end(), ',', '\t');
        EXPECT_EQ(Applied(mixed), commas) << tail;
    }
}

} // namespace
