#include "waveform/Expression.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace waveform {

ExpressionError::ExpressionError(std::size_t position, std::string reason)
    : std::runtime_error(position ? "position " + std::to_string(position) + ": " + reason
                                  : reason),
      position_(position), reason_(std::move(reason)) {}

namespace {

constexpr std::size_t kMaxDepth = 64;
constexpr std::size_t kMaxLength = 4096;

struct Function {
    std::string_view name;
    Expression::Op op;
    int arguments;
};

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

bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string Quoted(std::string_view word) {
    return "'" + std::string(word) + "'";
}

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

    Expression read() {
        if (text_.size() > kMaxLength)
            throw ExpressionError(kMaxLength + 1, "the formula is longer than " +
                                                      std::to_string(kMaxLength) + " characters");
        skipSpace();
        if (pos_ == text_.size()) throw ExpressionError(0, "the formula is empty");
        sum(0);
        skipSpace();
        if (pos_ < text_.size()) {
            if (text_[pos_] == ')') throw ExpressionError(pos_ + 1, "')' without its '('");
            throw ExpressionError(pos_ + 1, "expected an operator, found " + found());
        }
        Expression e;
        e.text_ = std::string(text_);
        e.steps_ = std::move(steps_);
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

    void sum(std::size_t depth) {
        enter(depth);
        product(depth);
        for (;;) {
            skipSpace();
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
            if (!take(')')) throw ExpressionError(at, "'(' without its ')'");
            return;
        }
        if (IsDigit(c) || c == '.') return number();
        if (IsNameStart(c)) return name(depth);
        throw ExpressionError(at, "expected a number, t, a name or '(', found " + found());
    }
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
            const std::size_t open = pos_;
            int count = 0;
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

std::string FunctionName(std::string_view text, std::size_t position) {
    std::size_t end = position - 1;
    while (end < text.size() && (IsNameStart(text[end]) || IsDigit(text[end])))
        ++end;
    return Quoted(text.substr(position - 1, end - (position - 1)));
}

} // namespace

double Expression::operator()(double t) const {
    // The stack lives on the call's own frame for ordinary formulas.
    std::array<double, 32> small{};
    std::vector<double> large;
    double* stack = small.data();
    if (stackDepth_ > small.size()) {
        large.resize(stackDepth_);
        stack = large.data();
    }
    std::size_t top = 0;
    for (const Step& s : steps_) {
        double result = 0;
        switch (s.op) {
        case Op::Number:
            stack[top++] = s.value;
            continue;
        case Op::Time:
            stack[top++] = t;
            continue;
        case Op::Neg:
            stack[top - 1] = -stack[top - 1];
            continue;
        default:
            break;
        }
        if (s.op >= Op::Min || s.op <= Op::Pow) {
            const double b = stack[--top];
            const double a = stack[top - 1];
            switch (s.op) {
            case Op::Add:
                result = a + b;
                break;
            case Op::Sub:
                result = a - b;
                break;
            case Op::Mul:
                result = a * b;
                break;
            case Op::Div:
                if (b == 0)
                    throw ExpressionError(s.position,
                                          "division by zero at t = " + SecondsText(t) + " s");
                result = a / b;
                break;
            case Op::Pow:
            case Op::PowFn:
                result = std::pow(a, b);
                break;
            case Op::Min:
                result = std::fmin(a, b);
                break;
            case Op::Max:
                result = std::fmax(a, b);
                break;
            case Op::Atan2:
                result = std::atan2(a, b);
                break;
            default:
                break;
            }
            if (!std::isfinite(result) && std::isfinite(a) && std::isfinite(b)) {
                const std::string what =
                    s.op >= Op::Min ? FunctionName(text_, s.position)
                                    : Quoted(std::string_view(text_).substr(s.position - 1, 1));
                throw ExpressionError(s.position,
                                      what + " gives no number at t = " + SecondsText(t) + " s");
            }
            stack[top - 1] = result;
            continue;
        }
        const double a = stack[top - 1];
        switch (s.op) {
        case Op::Sin:
            result = std::sin(a);
            break;
        case Op::Cos:
            result = std::cos(a);
            break;
        case Op::Tan:
            result = std::tan(a);
            break;
        case Op::Asin:
            result = std::asin(a);
            break;
        case Op::Acos:
            result = std::acos(a);
            break;
        case Op::Atan:
            result = std::atan(a);
            break;
        case Op::Sqrt:
            result = std::sqrt(a);
            break;
        case Op::Exp:
            result = std::exp(a);
            break;
        case Op::Log:
            result = std::log(a);
            break;
        case Op::Log10:
            result = std::log10(a);
            break;
        case Op::Abs:
            result = std::fabs(a);
            break;
        case Op::Floor:
            result = std::floor(a);
            break;
        case Op::Ceil:
            result = std::ceil(a);
            break;
        case Op::Round:
            result = std::round(a);
            break;
        case Op::Sign:
            result = a > 0 ? 1.0 : a < 0 ? -1.0 : 0.0;
            break;
        default:
            break;
        }
        if (!std::isfinite(result) && std::isfinite(a))
            throw ExpressionError(s.position, FunctionName(text_, s.position) +
                                                  " gives no number at t = " + SecondsText(t) +
                                                  " s");
        stack[top - 1] = result;
    }
    const double value = stack[0];
    if (!std::isfinite(value))
        throw ExpressionError(0, "the formula gives no number at t = " + SecondsText(t) + " s");
    return value;
}

} // namespace waveform
