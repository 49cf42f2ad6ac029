/*
 * Checks two number readers against each other and against strtod. ValFloat follows the load-time
 * grammar and reports failure as a 1-based position, with 0 meaning success. CellToDouble converts
 * one cell for play, accepts spaces around the number, and on failure returns false without
 * touching its output. CellToDouble must equal strtod exactly on hand-picked rounding cases and on
 * 200000 seeded random decimals, and must ignore a locale whose decimal separator is a comma.
 * Where both readers accept a cell, they must give the same double.
 */
#include "waveform/NumberText.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using waveform::CellToDouble;
using waveform::ValFloat;

struct ValFloatCase {
    const char* text;
    bool number;
    double value;
    // This is the 1-based index of the character where the grammar failed, or the text length plus
    // one when the text ran out: "1e" gives 3, and "   " gives 4.
    std::size_t errorPos; // when not a number
};

class ValFloatTest : public testing::TestWithParam<ValFloatCase> {};

TEST_P(ValFloatTest, FollowsTheLoadTimeGrammar) {
    const ValFloatCase& c = GetParam();
    const waveform::ValFloatResult r = ValFloat(c.text);
    if (c.number) {
        EXPECT_EQ(r.errorPos, 0u);
        EXPECT_EQ(r.value, c.value);
    } else {
        EXPECT_EQ(r.errorPos, c.errorPos);
    }
}

// Leading spaces are skipped but tabs are not. A lone point, a bare exponent or a bare sign reads
// as 0 (".", "E5", "+."), yet a trailing space is refused. Hex fails at its x, and inf and nan
// fail at their first letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValFloatTest,
    testing::Values(ValFloatCase{"5", true, 5, 0}, ValFloatCase{"-2.5", true, -2.5, 0},
                    ValFloatCase{".5", true, 0.5, 0}, ValFloatCase{"5.", true, 5, 0},
                    ValFloatCase{"  7", true, 7, 0}, ValFloatCase{"1e-3", true, 1e-3, 0},
                    ValFloatCase{"+31.50010E-03", true, 31.50010e-3, 0},
                    ValFloatCase{"1.002087683E0", true, 1.002087683, 0},
                    ValFloatCase{"-1.0e+000", true, -1.0, 0}, ValFloatCase{".", true, 0, 0},
                    ValFloatCase{"E5", true, 0, 0}, ValFloatCase{"+.", true, 0, 0},
                    // Rejected, with the 1-based position where the test failed.
                    ValFloatCase{"5 ", false, 0, 2}, ValFloatCase{"1.5 ", false, 0, 4},
                    ValFloatCase{"1,5", false, 0, 2}, ValFloatCase{"abc", false, 0, 1},
                    ValFloatCase{"1e", false, 0, 3}, ValFloatCase{"1e+", false, 0, 4},
                    ValFloatCase{"+", false, 0, 2}, ValFloatCase{"   ", false, 0, 4},
                    ValFloatCase{"", false, 0, 1}, ValFloatCase{"12:00:01", false, 0, 3},
                    ValFloatCase{"0x10", false, 0, 2}, ValFloatCase{"inf", false, 0, 1},
                    ValFloatCase{"nan", false, 0, 1}, ValFloatCase{"\t5", false, 0, 1},
                    ValFloatCase{"--5", false, 0, 2}, ValFloatCase{"1.2.3", false, 0, 4}));

struct CellCase {
    const char* cell;
    bool number;
    double value;
};

class CellToDoubleTest : public testing::TestWithParam<CellCase> {};

TEST_P(CellToDoubleTest, ConvertsWithPointAndSpaces) {
    const CellCase& c = GetParam();
    // This sentinel is a value no case produces, so a failed conversion that still wrote to v
    // shows up.
    double v = -12345;
    EXPECT_EQ(CellToDouble(c.cell, v), c.number) << c.cell;
    if (c.number)
        EXPECT_EQ(v, c.value) << c.cell;
    else
        EXPECT_EQ(v, -12345) << "left alone on failure";
}

// Unlike ValFloat, a cell must hold digits, so ".", "E5" and blank cells fail. Spaces on either
// side pass but tabs do not. Exponents out of range give ±infinity or 0 and still count as
// numbers.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellToDoubleTest,
    testing::Values(CellCase{"1.5", true, 1.5}, CellCase{" 1.5 ", true, 1.5},
                    CellCase{"   -2.25e1  ", true, -22.5}, CellCase{"+4", true, 4},
                    CellCase{".5", true, 0.5}, CellCase{"5.", true, 5}, CellCase{"1E+2", true, 100},
                    CellCase{"0", true, 0}, CellCase{"0.000", true, 0},
                    CellCase{"-0.001", true, -0.001}, CellCase{"4.5e-3", true, 4.5e-3},
                    CellCase{"1e400", true, std::numeric_limits<double>::infinity()},
                    CellCase{"-1e400", true, -std::numeric_limits<double>::infinity()},
                    CellCase{"1e-400", true, 0.0},
                    CellCase{"1e99999999999999999999", true,
                             std::numeric_limits<double>::infinity()},
                    // Not numbers at play time.
                    CellCase{"", false, 0}, CellCase{"   ", false, 0}, CellCase{".", false, 0},
                    CellCase{"E5", false, 0}, CellCase{"1,5", false, 0}, CellCase{"1e", false, 0},
                    CellCase{"inf", false, 0}, CellCase{"nan", false, 0},
                    CellCase{"0x1p3", false, 0}, CellCase{"Volt", false, 0},
                    CellCase{"\t1", false, 0}, CellCase{"1\t", false, 0}, CellCase{"1 2", false, 0},
                    CellCase{"+-1", false, 0}, CellCase{"'1'", false, 0}));

// Reference: glibc's strtod in the C locale rounds correctly.
double Reference(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

TEST(CellToDouble, IsCorrectlyRoundedOnHardCases) {
    // These inputs sit on rounding boundaries: halfway points between neighbouring doubles, the
    // edges of the subnormal range and of the largest double, and long mantissas.
    const char* hard[] = {
        "9007199254740993", // 2^53 + 1: a tie between two doubles
        "9007199254740992.5",
        "0.1",
        "0.3",
        "2.2250738585072011e-308",
        "2.2250738585072012e-308",
        "4.9406564584124654e-324",
        "1.7976931348623157e308",
        "1.7976931348623158e308",
        "123456789012345678901234567890",
        "0.000000000000000000000000000001",
        "3.0517578125e-05",
        "7.450580596923828125e-9",
        "1.00000000000000011102230246251565404236316680908203125", // exact tie above 1
        "1.00000000000000011102230246251565404236316680908203124",
        "1.00000000000000011102230246251565404236316680908203126",
        "1e23",
        "8.5e-15",
        "99999999999999999999e-5",
    };
    for (const char* text : hard) {
        double v = 0;
        ASSERT_TRUE(CellToDouble(text, v)) << text;
        EXPECT_EQ(v, Reference(text)) << text;
    }
}

TEST(CellToDouble, MatchesStrtodOnRandomDecimals) {
    std::mt19937_64 random(20261214);
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 20);
        std::string text = (random() & 1) ? "-" : "";
        // The point position ranges over 0..digits, and the loop never reaches d == digits, so
        // that last choice yields an integer. With 3 digits, point 0 gives ".482" and point 3
        // gives "482".
        const int point = static_cast<int>(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        // One input in three gets an exponent from -40 to 39.
        if (random() % 3 == 0) text += "e" + std::to_string(static_cast<int>(random() % 80) - 40);
        double v = 0;
        ASSERT_TRUE(CellToDouble(text, v)) << text;
        ASSERT_EQ(v, Reference(text)) << text;
    }
}

// Switches LC_NUMERIC to a locale whose decimal separator is a comma: an
// installed one, or else one compiled with localedef into a private folder.
class CommaLocale {
public:
    // saved_ keeps the current LC_NUMERIC name so the destructor can restore it. An installed
    // comma locale is tried first, and only when there is none is de_DE compiled with localedef.
    CommaLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {
        if (tryInstalled()) return;
        if (std::system("command -v localedef >/dev/null 2>&1") != 0) return;
        const std::string target = dir_.path("de_DE.UTF-8");
        const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) > 1) return; // 1: compiled with warnings
        // An existing LOCPATH is left as it is and the locale stays inactive, so the test skips
        // rather than redirecting where the process finds locales.
        if (std::getenv("LOCPATH")) return;
        ::setenv("LOCPATH", dir_.path("").c_str(), 1);
        setPath_ = true;
        active_ = use("de_DE.UTF-8");
    }
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, saved_.c_str());
        if (setPath_) ::unsetenv("LOCPATH");
    }
    bool active() const { return active_; }

private:
    bool tryInstalled() {
        // The first name that both loads and uses a comma sets active_. A name that loads without
        // a comma still changes LC_NUMERIC until the next try or the destructor.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR"})
            if ((active_ = use(name))) return true;
        return false;
    }
    static bool use(const char* name) {
        return std::setlocale(LC_NUMERIC, name) &&
               std::strcmp(localeconv()->decimal_point, ",") == 0;
    }

    std::string saved_;
    TempDir dir_;
    bool active_ = false;
    bool setPath_ = false;
};

TEST(CellToDouble, IgnoresTheLocaleDecimalSeparator) {
    CommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma can be had";
    // This makes sure strtod really reads the comma here, so the checks below show that
    // CellToDouble ignores the locale.
    ASSERT_EQ(std::strtod("1,5", nullptr), 1.5) << "the locale is in force";
    double v = 0;
    EXPECT_TRUE(CellToDouble(" 1.5 ", v));
    EXPECT_EQ(v, 1.5);
    EXPECT_FALSE(CellToDouble("1,5", v));
    EXPECT_EQ(ValFloat("2.25").value, 2.25);
}

TEST(ValFloat, AgreesWithTheConversionOnEveryCellBothAccept) {
    // The cells include a 22-digit mantissa and a large exponent, where two separate conversions
    // could round differently.
    const char* cells[] = {"0.25", "  -3.5e2", "7", "1.000000000000000000001", "6.02214076e23"};
    for (const char* cell : cells) {
        double v = 0;
        ASSERT_TRUE(CellToDouble(cell, v));
        EXPECT_EQ(ValFloat(cell).value, v) << cell;
    }
}

} // namespace
