// The formula reader from arbitrary text: it refuses with a position inside
// the text and a reason, or reads a formula whose value per sample is a
// number or a refusal of the same kind; parentheses around it change nothing,
// and a block of samples evaluated at once gives each sample's own value or
// the first sample's refusal.
#include "fuzz/Check.h"
#include "waveform/Expression.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using fuzz::Check;
using waveform::Expression;
using waveform::ExpressionError;

std::optional<Expression> Read(const std::string& text, bool& nestedTooDeep) {
    try {
        return Expression::Parse(text);
    } catch (const ExpressionError& e) {
        Check(e.position() <= text.size() + 1, "a mistake's position lies in the text");
        Check(!e.reason().empty(), "a mistake has a reason");
        nestedTooDeep = e.reason().find("nested") != std::string::npos;
        return std::nullopt;
    }
}

// The value at t, or nothing when the formula gives no number there.
std::optional<double> ValueAt(const Expression& e, double t) {
    try {
        const double v = e(t);
        Check(std::isfinite(v), "a value is a number");
        return v;
    } catch (const ExpressionError& error) {
        Check(error.position() <= e.text().size(), "a sample's failure names a place in the text");
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4000) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool nested = false;
    const auto formula = Read(text, nested);
    if (!formula) return 0;
    bool wrappedNested = false;
    const auto wrapped = Read("(" + text + ")", wrappedNested);
    Check(wrapped || wrappedNested, "a formula in parentheses reads unless nested too deep");
    const std::vector<double> times{0.0, 0.001, 0.5, 1.25, 1000.0};
    std::vector<std::optional<double>> values;
    std::string firstRefusal;
    for (const double t : times) {
        values.push_back(ValueAt(*formula, t));
        if (!values.back() && firstRefusal.empty()) {
            try {
                (*formula)(t);
            } catch (const ExpressionError& e) {
                firstRefusal = e.what();
            }
        }
    }
    std::vector<double> block = times;
    try {
        formula->evaluate(block);
        Check(firstRefusal.empty(), "a block refuses where a sample does");
        for (std::size_t i = 0; i < times.size(); ++i)
            Check(values[i] && *values[i] == block[i], "a block gives each sample's value");
    } catch (const ExpressionError& e) {
        Check(e.what() == firstRefusal, "a block refuses as its first refused sample");
    }
    for (const double t : times) {
        const auto v = ValueAt(*formula, t);
        if (!wrapped) continue;
        const auto w = ValueAt(*wrapped, t);
        Check(v.has_value() == w.has_value(), "parentheses keep a sample's failure");
        Check(!v || *v == *w, "parentheses keep the value");
    }
    return 0;
}
