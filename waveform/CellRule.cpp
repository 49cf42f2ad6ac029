#include "waveform/CellRule.h"

#include "waveform/ByteScan.h"

#include <bit>
#include <cstdint>

namespace waveform::detail {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Walks the commas, semicolons and line breaks of the text in order.
class SemicolonCheck {
public:
    explicit SemicolonCheck(std::string_view text) : text_(text) {}

    // False as soon as the text cannot be a semicolon table.
    bool at(std::size_t i) {
        switch (text_[i]) {
        case ',':
            if (i == 0 || i + 1 == text_.size() || !IsDigit(text_[i - 1]) || !IsDigit(text_[i + 1]))
                return false;
            lineComma_ = comma_ = true;
            return true;
        case ';':
            lineSemicolon_ = semicolon_ = true;
            return true;
        default: // CR or LF
            return endLine();
        }
    }

    bool endLine() {
        const bool ok = !lineComma_ || lineSemicolon_;
        lineComma_ = lineSemicolon_ = false;
        return ok;
    }

    bool sawBoth() const { return comma_ && semicolon_; }

private:
    std::string_view text_;
    bool lineComma_ = false;
    bool lineSemicolon_ = false;
    bool semicolon_ = false;
    bool comma_ = false;
};

// The semicolon rule's checks, once a first pass has found a ';'.
bool SemicolonRuleHolds(std::string_view text) {
    SemicolonCheck check(text);
    const bool allChecked =
        ForEachBlock(text, [&](std::size_t at, const Block64& block, std::uint64_t inside) {
            for (std::uint64_t hits = block.match(',', ';', '\n', '\r') & inside; hits;
                 hits &= hits - 1)
                if (!check.at(at + static_cast<std::size_t>(std::countr_zero(hits)))) return false;
            return true;
        });
    return allChecked && check.endLine() && check.sawBoth();
}

// The first tab, NUL and ';' that one pass finds: it stops at the first tab or NUL.
struct FirstMarks {
    bool tab = false;       // a tab comes before any NUL
    std::size_t end = 0;    // the first NUL, or the text's size
    bool semicolon = false; // a ';' before `end`
};

FirstMarks FindFirstMarks(std::string_view text) {
    FirstMarks marks;
    marks.end = text.size();
    ForEachBlock(text, [&](std::size_t at, const Block64& block, std::uint64_t inside) {
        const std::uint64_t stops = block.match('\t', '\0') & inside;
        const std::uint64_t semicolons = block.match(';') & inside;
        if (!stops) {
            marks.semicolon |= semicolons != 0;
            return true;
        }
        const int first = std::countr_zero(stops);
        marks.semicolon |= (semicolons & ((std::uint64_t{1} << first) - 1)) != 0;
        const std::size_t stop = at + static_cast<std::size_t>(first);
        marks.tab = text[stop] == '\t';
        if (!marks.tab) marks.end = stop;
        return false;
    });
    return marks;
}

} // namespace

bool ApplyCellRule(std::string& text) {
    const FirstMarks marks = FindFirstMarks(text);
    if (marks.tab) return false;
    text.resize(marks.end);
    if (marks.semicolon && SemicolonRuleHolds(text)) {
        RewriteBlocks(text.data(), text.size(), [](Block64& block) {
            block.replace(';', '\t');
            block.replace(',', '.');
        });
    } else {
        ReplaceByteInPlace(text.data(), text.size(), ',', '\t');
    }
    return true;
}

} // namespace waveform::detail
