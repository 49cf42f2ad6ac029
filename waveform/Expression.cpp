/*
 * Turns formula text into a postfix list of steps and evaluates it for many times at once.
 * ExpressionReader parses by recursive descent, emitting each step with its 1-based text position
 * and tracking the deepest evaluation stack the steps need. run keeps one column of n values per
 * stack level, so each step loops over every time. When any value fails, evaluate reruns the times
 * one by one, so the first failing time throws an error that names the step's position and that
 * time.
 */
#include "waveform/Expression.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace waveform {

// Position 0 means the error has no place in the text, so the prefix is left off: (5, "x") gives
// "position 5: x", while (0, "x") gives just "x".
ExpressionError::ExpressionError(std::size_t position, std::string reason)
    : std::runtime_error(position ? "position " + std::to_string(position) + ": " + reason
                                  : reason),
      position_(position), reason_(std::move(reason)) {}

namespace {

// kMaxDepth limits how deeply parentheses, signs, powers and function arguments can nest, which
// bounds the parser's recursion; kMaxLength is checked before parsing starts.
constexpr std::size_t kMaxDepth = 64;
constexpr std::size_t kMaxLength = 4096;

struct Function {
    std::string_view name;
    Expression::Op op;
    int arguments;
};

// Looked up by exact match after name() has read the whole identifier, so "log10" is never read as
// "log". "ln" is a second spelling of Log. ExpressionFunctionNames is separate hand-written text
// that error messages quote.
constexpr std::array kFunctions{
    Function{"sin", Expression::Op::Sin, 1},     Function{"cos", Expression::Op::Cos, 1},
    Function{"tan", Expression::Op::Tan, 1},     Function{"asin", Expression::Op::Asin, 1},
    Function{"acos", Expression::Op::Acos, 1},   Function{"atan", Expression::Op::Atan, 1},
    Function{"sqrt", Expression::Op::Sqrt, 1},   Function{"exp", Expression::Op::Exp, 1},
    Function{"log", Expression::Op::Log, 1},     Function{"ln", Expression::Op::Log, 1},
    Function{"log10", Expression::Op::Log10, 1}, Function{"abs", Expression::Op::Abs, 1},
    Function{"floor", Expression::Op::Floor, 1}, Function{"ceil", Expression::Op::Ceil, 1},
    Function{"round", Expression::Op::Round, 1}, Function{"sign", Expression::Op::Sign, 1},
    Function{"min", Expression::Op::Min, 2},     Function{"max", Expression::Op::Max, 2},
    Function{"atan2", Expression::Op::Atan2, 2}, Function{"pow", Expression::Op::PowFn, 2},
};

// Digits are left out so that a name cannot begin with one; name() accepts digits after the first
// character.
bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string Quoted(std::string_view word) {
    return "'" + std::string(word) + "'";
}

// Nine significant digits, so 0.5 prints as "0.5" and 1e-10 as "1e-10".
std::string SecondsText(double t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", t);
    return buf;
}

} // namespace

// Recursive descent over the formula, writing the program in postfix order.
// Precedence from low to high: + -, * /, unary sign, ^ (right to left).
class ExpressionReader {
public:
    explicit ExpressionReader(std::string_view text) : text_(text) {}

    // Positions in errors are 1-based, so a formula that is too long is reported at the first
    // character past the limit.
    Expression read() {
        if (text_.size() > kMaxLength)
            throw ExpressionError(kMaxLength + 1, "the formula is longer than " +
                                                      std::to_string(kMaxLength) + " characters");
        skipSpace();
        if (pos_ == text_.size()) throw ExpressionError(0, "the formula is empty");
        sum(0);
        skipSpace();
        // A complete sum was read, but text remains; a stray ')' gets its own message.
        if (pos_ < text_.size()) {
            if (text_[pos_] == ')') throw ExpressionError(pos_ + 1, "')' without its '('");
            throw ExpressionError(pos_ + 1, "expected an operator, found " + found());
        }
        Expression e;
        e.text_ = std::string(text_);
        e.steps_ = std::move(steps_);
        // The deepest stack any step reaches, which run uses to size its stack once.
        e.stackDepth_ = maxStack_;
        return e;
    }

private:
    void skipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
    }
    bool take(char c) {
        skipSpace();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    std::string found() const {
        if (pos_ >= text_.size()) return "the end of the formula";
        return Quoted(text_.substr(pos_, 1));
    }
    // Throws before recursing further, so deep nesting fails with an error instead of exhausting
    // the stack.
    void enter(std::size_t depth) const {
        if (depth > kMaxDepth)
            throw ExpressionError(pos_ + 1, "the formula is nested more than " +
                                                std::to_string(kMaxDepth) + " deep");
    }
    // Each step's effect on the evaluation stack, to size it once.
    void emit(Expression::Op op, std::size_t position, double value, int stackChange) {
        steps_.push_back({op, position, value});
        stack_ = static_cast<std::size_t>(static_cast<long>(stack_) + stackChange);
        if (stack_ > maxStack_) maxStack_ = stack_;
    }

    // Left-associative: "a-b-c" emits a b Sub c Sub, which computes (a-b)-c.
    void sum(std::size_t depth) {
        enter(depth);
        product(depth);
        for (;;) {
            skipSpace();
            // skipSpace has already run, so pos_ is on the operator and `at` is the operator's own
            // 1-based position.
            const std::size_t at = pos_ + 1;
            if (take('+')) {
                product(depth);
                emit(Expression::Op::Add, at, 0, -1);
            } else if (take('-')) {
                product(depth);
                emit(Expression::Op::Sub, at, 0, -1);
            } else {
                return;
            }
        }
    }
    // Needs no depth check of its own, because its only caller, sum, has already checked this
    // depth.
    void product(std::size_t depth) {
        signedFactor(depth);
        for (;;) {
            skipSpace();
            const std::size_t at = pos_ + 1;
            if (take('*')) {
                signedFactor(depth);
                emit(Expression::Op::Mul, at, 0, -1);
            } else if (take('/')) {
                signedFactor(depth);
                emit(Expression::Op::Div, at, 0, -1);
            } else {
                return;
            }
        }
    }
    // The sign binds more loosely than ^, so "-2^2" is -(2^2) = -4. A unary plus emits nothing.
    // Each sign counts one level of depth, so a long run of signs reaches kMaxDepth.
    void signedFactor(std::size_t depth) {
        enter(depth);
        skipSpace();
        const std::size_t at = pos_ + 1;
        if (take('-')) {
            signedFactor(depth + 1);
            emit(Expression::Op::Neg, at, 0, 0);
        } else if (take('+')) {
            signedFactor(depth + 1);
        } else {
            power(depth);
        }
    }
    // At most one ^ is taken per call. The exponent goes through signedFactor, so "2^-1" is
    // allowed, and "2^3^2" recurses into 2^(3^2) = 512.
    void power(std::size_t depth) {
        primary(depth);
        skipSpace();
        const std::size_t at = pos_ + 1;
        if (take('^')) {
            signedFactor(depth + 1);
            emit(Expression::Op::Pow, at, 0, -1);
        }
    }
    void primary(std::size_t depth) {
        skipSpace();
        const std::size_t at = pos_ + 1;
        if (pos_ >= text_.size())
            throw ExpressionError(at, "expected a number, t, a name or '(', found the end of the "
                                      "formula");
        const char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            sum(depth + 1);
            // The error points at the unmatched '(' rather than at the place where ')' was
            // expected.
            if (!take(')')) throw ExpressionError(at, "'(' without its ')'");
            return;
        }
        if (IsDigit(c) || c == '.') return number();
        if (IsNameStart(c)) return name(depth);
        throw ExpressionError(at, "expected a number, t, a name or '(', found " + found());
    }
    // Digits and dots are taken greedily, so "1.2.3" becomes one word; from_chars stops at the
    // second dot, and the end check rejects the word. An exponent is consumed only when a digit
    // follows, so in "2e" the 'e' is left behind and read() reports it. A value out of range, such
    // as 1e999, fails through ec.
    void number() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (IsDigit(text_[pos_]) || text_[pos_] == '.'))
            ++pos_;
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            std::size_t p = pos_ + 1;
            if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
            if (p < text_.size() && IsDigit(text_[p])) {
                pos_ = p;
                while (pos_ < text_.size() && IsDigit(text_[pos_]))
                    ++pos_;
            }
        }
        const std::string_view word = text_.substr(start, pos_ - start);
        double value = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
            throw ExpressionError(start + 1, Quoted(word) + " is not a number");
        emit(Expression::Op::Number, start + 1, value, 1);
    }
    // The whole identifier is read first, so "sin2" is an unknown name rather than sin. t, pi and
    // e are matched before any function name.
    void name(std::size_t depth) {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (IsNameStart(text_[pos_]) || IsDigit(text_[pos_])))
            ++pos_;
        const std::string_view word = text_.substr(start, pos_ - start);
        if (word == "t") return emit(Expression::Op::Time, start + 1, 0, 1);
        if (word == "pi") return emit(Expression::Op::Number, start + 1, std::numbers::pi, 1);
        if (word == "e") return emit(Expression::Op::Number, start + 1, std::numbers::e, 1);
        for (const Function& f : kFunctions) {
            if (f.name != word) continue;
            skipSpace();
            if (!take('('))
                throw ExpressionError(pos_ + 1,
                                      "expected '(' after " + Quoted(word) + ", found " + found());
            // pos_ now stands just past '(', which equals the 1-based position of the '(' itself.
            const std::size_t open = pos_;
            int count = 0;
            // "f()" has a count of 0 and fails the argument-count check below.
            if (!take(')')) {
                do {
                    sum(depth + 1);
                    ++count;
                } while (take(','));
                if (!take(')')) throw ExpressionError(open, "'(' without its ')'");
            }
            if (count != f.arguments)
                throw ExpressionError(start + 1, Quoted(word) + " takes " +
                                                     std::to_string(f.arguments) + " argument" +
                                                     (f.arguments == 1 ? "" : "s") + ", not " +
                                                     std::to_string(count));
            // For example, min removes two values and pushes one, a change of 1 - 2 = -1.
            return emit(f.op, start + 1, 0, 1 - f.arguments);
        }
        throw ExpressionError(start + 1, "unknown name " + Quoted(word) + " (known: t, pi, e, " +
                                             std::string(ExpressionFunctionNames()) + ")");
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::vector<Expression::Step> steps_;
    std::size_t stack_ = 0;
    std::size_t maxStack_ = 0;
};

Expression Expression::Parse(std::string_view text) {
    return ExpressionReader(text).read();
}

std::string_view ExpressionFunctionNames() {
    return "sin, cos, tan, asin, acos, atan, sqrt, exp, log (ln), log10, abs, floor, ceil, "
           "round, sign, min, max, atan2, pow";
}

namespace {

// position is the 1-based start of a function name, which is stored with every function step; this
// gives back the quoted name, for example 'sqrt'.
std::string FunctionName(std::string_view text, std::size_t position) {
    std::size_t end = position - 1;
    while (end < text.size() && (IsNameStart(text[end]) || IsDigit(text[end])))
        ++end;
    return Quoted(text.substr(position - 1, end - (position - 1)));
}

} // namespace

namespace {

using Op = Expression::Op;

// fmin and fmax return the other argument when one of them is NaN.
double Binary(Op op, double a, double b) {
    switch (op) {
    case Op::Add:
        return a + b;
    case Op::Sub:
        return a - b;
    case Op::Mul:
        return a * b;
    case Op::Div:
        return a / b;
    case Op::Pow:
    case Op::PowFn:
        return std::pow(a, b);
    case Op::Min:
        return std::fmin(a, b);
    case Op::Max:
        return std::fmax(a, b);
    case Op::Atan2:
        return std::atan2(a, b);
    default:
        return 0;
    }
}

double Unary(Op op, double a) {
    switch (op) {
    case Op::Sin:
        return std::sin(a);
    case Op::Cos:
        return std::cos(a);
    case Op::Tan:
        return std::tan(a);
    case Op::Asin:
        return std::asin(a);
    case Op::Acos:
        return std::acos(a);
    case Op::Atan:
        return std::atan(a);
    case Op::Sqrt:
        return std::sqrt(a);
    case Op::Exp:
        return std::exp(a);
    case Op::Log:
        return std::log(a);
    case Op::Log10:
        return std::log10(a);
    case Op::Abs:
        return std::fabs(a);
    case Op::Floor:
        return std::floor(a);
    case Op::Ceil:
        return std::ceil(a);
    case Op::Round:
        return std::round(a);
    case Op::Sign:
        // NaN gives 0, since both comparisons are false.
        return a > 0 ? 1.0 : a < 0 ? -1.0 : 0.0;
    default:
        return 0;
    }
}

// Relies on the order of Op: Add through Pow, and every op from Min onward, take two operands.
// Number, Time, Neg and the one-argument functions must lie outside both of those ranges.
bool IsBinary(Op op) {
    return op >= Op::Min || (op >= Op::Add && op <= Op::Pow);
}

// Runs f(i) for i in [0, n) with the operator chosen once, outside the loop.
template <class F>
bool EachBinary(Op op, std::size_t n, const double* a, const double* b, double* out, F bad) {
    bool failed = false;
    // out may be the same memory as a. Element i is read before it is written, so sharing is
    // harmless.
    const auto each = [&](auto apply) {
        for (std::size_t i = 0; i < n; ++i) {
            const double r = apply(a[i], b[i]);
            failed |= bad(a[i], b[i], r);
            out[i] = r;
        }
    };
    // The four arithmetic operators get their own lambdas so the loop needs no per-element switch;
    // the other operators go through Binary.
    switch (op) {
    case Op::Add:
        each([](double x, double y) { return x + y; });
        break;
    case Op::Sub:
        each([](double x, double y) { return x - y; });
        break;
    case Op::Mul:
        each([](double x, double y) { return x * y; });
        break;
    case Op::Div:
        each([](double x, double y) { return x / y; });
        break;
    default:
        each([op](double x, double y) { return Binary(op, x, y); });
        break;
    }
    return failed;
}

} // namespace

// With a single value, a failure throws instead of returning false.
double Expression::operator()(double t) const {
    double value = t;
    evaluate(std::span(&value, 1));
    return value;
}

// Results replace the times in place. A failed batch run leaves the times unchanged, since they
// are copied back only on success, so the one-at-a-time pass rereads the original times. Times
// before the failing one hold their results when it throws.
void Expression::evaluate(std::span<double> times) const {
    if (times.empty()) return;
    if (run(times) || times.size() == 1) return;
    // Some time gives no number: one at a time, the first of them throws.
    for (double& t : times)
        run(std::span(&t, 1));
}

bool Expression::run(std::span<double> times) const {
    const std::size_t n = times.size();
    // The stack, a column of n values per level; on the call's own frame for
    // one value of an ordinary formula.
    std::array<double, 32> small; // written before it is read
    std::vector<double> large;
    double* stack = small.data();
    if (stackDepth_ * n > small.size()) {
        large.resize(stackDepth_ * n);
        stack = large.data();
    }
    const bool one = n == 1;
    // In a batch, a failure only returns false so that evaluate retries; for a single value it
    // throws with the step's position and the time.
    const auto fail = [&](const Step& s, std::string reason) {
        if (!one) return false;
        throw ExpressionError(s.position,
                              std::move(reason) + " at t = " + SecondsText(times[0]) + " s");
    };
    std::size_t top = 0;
    for (const Step& s : steps_) {
        // Level `top` is the next free column, and level L occupies stack[L*n, L*n+n).
        double* column = stack + top * n;
        switch (s.op) {
        case Op::Number:
            std::fill_n(column, n, s.value);
            ++top;
            continue;
        case Op::Time:
            std::copy(times.begin(), times.end(), column);
            ++top;
            continue;
        case Op::Neg:
            // Neg negates the top column in place.
            column -= n;
            for (std::size_t i = 0; i < n; ++i)
                column[i] = -column[i];
            continue;
        default:
            break;
        }
        if (IsBinary(s.op)) {
            // Pops one level: a is the left operand, b the right, and the result overwrites a.
            --top;
            double* a = stack + (top - 1) * n;
            const double* b = stack + top * n;
            // Exact zero is checked before dividing; since -0.0 == 0.0, the search finds it as
            // well.
            if (s.op == Op::Div && std::find(b, b + n, 0.0) != b + n)
                return fail(s, "division by zero");
            // Only a non-finite result from finite operands counts as a failure, so NaN or
            // infinity coming from an earlier step is not blamed again. For example, 1e308*10
            // fails here, but inf+1 does not.
            const bool failed = EachBinary(s.op, n, a, b, a, [](double x, double y, double r) {
                return !std::isfinite(r) && std::isfinite(x) && std::isfinite(y);
            });
            if (failed) {
                const std::string what =
                    s.op >= Op::Min ? FunctionName(text_, s.position)
                                    : Quoted(std::string_view(text_).substr(s.position - 1, 1));
                return fail(s, what + " gives no number");
            }
            continue;
        }
        double* a = stack + (top - 1) * n;
        bool failed = false;
        for (std::size_t i = 0; i < n; ++i) {
            const double r = Unary(s.op, a[i]);
            failed |= !std::isfinite(r) && std::isfinite(a[i]);
            a[i] = r;
        }
        if (failed) return fail(s, FunctionName(text_, s.position) + " gives no number");
    }
    // Steps only pass through non-finite values that they did not create, so a non-finite result
    // here comes from a non-finite time.
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(stack[i])) {
            if (one)
                throw ExpressionError(
                    0, "the formula gives no number at t = " + SecondsText(times[0]) + " s");
            return false;
        }
    std::copy_n(stack, n, times.begin());
    return true;
}

} // namespace waveform
