#pragma once
// A formula of the time t in seconds ("2.5 + 2*sin(2*pi*50*t)"), read once
// into a small program of its own and evaluated per sample. Reading it runs
// nothing: only numbers, t, pi, e, + - * / ^, parentheses and the functions
// listed in ExpressionFunctionNames are known.
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace waveform {

// A formula that cannot be read, or a sample it gives no number for.
// position counts characters of the formula from 1 (0: the formula as a whole).
class ExpressionError : public std::runtime_error {
public:
    ExpressionError(std::size_t position, std::string reason);
    std::size_t position() const { return position_; }
    const std::string& reason() const { return reason_; }

private:
    std::size_t position_;
    std::string reason_;
};

class Expression {
public:
    // Throws ExpressionError with the position and the reason: an unknown name,
    // an unbalanced parenthesis, a missing operand, a wrong argument count, a
    // formula nested over 64 deep or longer than 4096 characters.
    static Expression Parse(std::string_view text);

    // The value at t seconds. Throws ExpressionError naming the position of
    // the operator or function that gave no number there (a division by zero,
    // the log of a negative number).
    double operator()(double t) const;
    // The values at each of times, in place: the very values operator()
    // gives, the steps taken over all of them at once. Throws as operator()
    // does for the first of them that gives no number (times is then left
    // as it was or partly replaced).
    void evaluate(std::span<double> times) const;

    const std::string& text() const { return text_; }

    enum class Op : unsigned char {
        Number,
        Time,
        Add,
        Sub,
        Mul,
        Div,
        Pow,
        Neg,
        Sin,
        Cos,
        Tan,
        Asin,
        Acos,
        Atan,
        Sqrt,
        Exp,
        Log,
        Log10,
        Abs,
        Floor,
        Ceil,
        Round,
        Sign,
        Min,
        Max,
        Atan2,
        PowFn,
    };
    struct Step {
        Op op;
        std::size_t position; // in the formula, from 1
        double value;         // Number only
    };

private:
    // evaluate(times) when every time gives a number; false otherwise (for
    // one time, throws naming the step and the time instead).
    bool run(std::span<double> times) const;

    std::string text_;
    std::vector<Step> steps_; // postfix order
    std::size_t stackDepth_ = 0;

    friend class ExpressionReader;
};

// "sin, cos, ..." for messages and the documentation.
std::string_view ExpressionFunctionNames();

} // namespace waveform
