/*
 * Tests Expression::Parse, which reads a formula in t into an object that is called with a time to
 * give a value, and ExpressionError, which carries a position and a reason. One suite checks
 * values at chosen times. One checks the position and reason of formulas that do not read. One
 * test checks the nesting limit. The last suite checks formulas that read but have no number at
 * one sample.
 */
#include "waveform/Expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using waveform::Expression;
using waveform::ExpressionError;

// One case: the formula, the time it is called at, and the value it must give within
// EXPECT_DOUBLE_EQ's tolerance.
struct ValueCase {
    const char* formula;
    double t;
    double expected;
};

class Values : public testing::TestWithParam<ValueCase> {};

// Parsing and calling happen in one expression, so an ExpressionError from either step fails the
// test as an uncaught exception.
TEST_P(Values, AreTheFormulasValue) {
    const ValueCase& c = GetParam();
    EXPECT_DOUBLE_EQ(Expression::Parse(c.formula)(c.t), c.expected) << c.formula;
}

const double kPi = std::numbers::pi;

// These cases fix the grammar. "2^3^2" is 512, so ^ groups right (2^9). "-2^2" is -4, so unary
// minus binds looser than ^. "10 - 4 - 3" = 3 and "12 / 4 / 3" = 1, so - and / group left. In the
// first case, 2*pi*50*0.005 is pi/2. The long sum is 4 + 2 + 1 + 3, with round(2.5) going to 3. At
// t = 0.5 the last sum is -1 + 1 + 3 + 1.
INSTANTIATE_TEST_SUITE_P(
    Formulas, Values,
    testing::Values(ValueCase{"2.5 + 2*sin(2*pi*50*t)", 0.005, 2.5 + 2 * std::sin(kPi / 2)},
                    ValueCase{"1 + 2 * 3", 0, 7}, ValueCase{"(1 + 2) * 3", 0, 9},
                    ValueCase{"2^3^2", 0, 512}, ValueCase{"-2^2", 0, -4},
                    ValueCase{"10 - 4 - 3", 0, 3}, ValueCase{"12 / 4 / 3", 0, 1},
                    ValueCase{"t*t", 3, 9}, ValueCase{"1.5e3 * t", 0.002, 3},
                    ValueCase{"min(t, 1) + max(2, t)", 5, 6}, ValueCase{"atan2(1, 1)", 0, kPi / 4},
                    ValueCase{"pow(2, 10)", 0, 1024},
                    ValueCase{"sqrt(abs(-16)) + floor(2.7) + ceil(0.2) + round(2.5)", 0, 10},
                    ValueCase{"sign(t - 1) + ln(e) + log10(1000) + exp(0)", 0.5, 4},
                    ValueCase{"--+-3", 0, -3}, ValueCase{" cos ( 0 ) ", 0, 1}));

// The position is 1-based. The reason only has to appear somewhere inside e.reason().
struct ErrorCase {
    const char* formula;
    std::size_t position;
    const char* reason;
};

class Mistakes : public testing::TestWithParam<ErrorCase> {};

// FAIL is reached only if the formula reads. Any exception other than ExpressionError escapes the
// catch.
TEST_P(Mistakes, GiveThePositionAndTheReason) {
    const ErrorCase& c = GetParam();
    try {
        Expression::Parse(c.formula);
        FAIL() << c.formula << " was read";
    } catch (const ExpressionError& e) {
        EXPECT_EQ(e.position(), c.position) << c.formula << ": " << e.what();
        EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.formula << ": " << e.what();
    }
}

// Positions count from 1. "foo" starts at column 5 and 'x' at column 12. An unmatched '(' is
// reported where it stands. "1 +" reports column 4, one past its last character. An empty formula
// reports 0.
INSTANTIATE_TEST_SUITE_P(Formulas, Mistakes,
                         testing::Values(ErrorCase{"2 + foo(t)", 5, "unknown name 'foo'"},
                                         ErrorCase{"2*sin(2*pi*x)", 12, "unknown name 'x'"},
                                         ErrorCase{"(1 + 2", 1, "'(' without its ')'"},
                                         ErrorCase{"sin(t", 4, "'(' without its ')'"},
                                         ErrorCase{"1 + 2)", 6, "')' without its '('"},
                                         ErrorCase{"1 +", 4, "found the end of the formula"},
                                         ErrorCase{"2 3", 3, "expected an operator, found '3'"},
                                         ErrorCase{"1 + ;", 5, "found ';'"},
                                         ErrorCase{"sin t", 5, "expected '('"},
                                         ErrorCase{"min(1)", 1, "'min' takes 2 arguments, not 1"},
                                         ErrorCase{"1.2.3", 1, "'1.2.3' is not a number"},
                                         ErrorCase{"", 0, "empty"}));

// 200 levels is past the limit of 64 that the reason names. 60 levels reads, and the result just
// returns t, so calling it at 2 gives 2.
TEST(Mistakes, NestingHasALimit) {
    const std::string deep = std::string(200, '(') + "t" + std::string(200, ')');
    try {
        Expression::Parse(deep);
        FAIL();
    } catch (const ExpressionError& e) {
        EXPECT_NE(e.reason().find("nested more than 64 deep"), std::string::npos) << e.what();
    }
    const std::string fine = std::string(60, '(') + "t" + std::string(60, ')');
    EXPECT_EQ(Expression::Parse(fine)(2), 2);
}

struct SampleCase {
    const char* formula;
    double t;
    std::size_t position;
    const char* reason;
};

class SampleFailures : public testing::TestWithParam<SampleCase> {};

// The formula reads, but one sample has no number: the message names where.
TEST_P(SampleFailures, NameTheOperatorAndTheTime) {
    const SampleCase& c = GetParam();
    const Expression e = Expression::Parse(c.formula);
    // A sample 0.25 s later must evaluate, so the failure belongs to the one sample at c.t and not
    // to the whole formula.
    EXPECT_NO_THROW(e(c.t + 0.25));
    try {
        e(c.t);
        FAIL() << c.formula;
    } catch (const ExpressionError& error) {
        EXPECT_EQ(error.position(), c.position) << error.what();
        EXPECT_NE(error.reason().find(c.reason), std::string::npos) << error.what();
    }
}

// The position names the failing operator or function: '/' is column 6 of "1 + 1/(t - 0.5)", and
// "log" starts at column 5. At t = 0.35, exp gets 1000*0.75 = 750, which overflows. At 0.6 it gets
// 500, which does not. log(0) and sqrt(-0.25) likewise give no finite number.
INSTANTIATE_TEST_SUITE_P(
    Formulas, SampleFailures,
    testing::Values(SampleCase{"1 + 1/(t - 0.5)", 0.5, 6, "division by zero at t = 0.5 s"},
                    SampleCase{"2 * log(t)", 0, 5, "'log' gives no number at t = 0 s"},
                    SampleCase{"sqrt(t - 1)", 0.75, 1, "'sqrt' gives no number"},
                    SampleCase{"exp(1000*(1.1 - t))", 0.35, 1, "'exp' gives no number"}));

} // namespace
