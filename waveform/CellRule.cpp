/*
 * Decides how a text is cut into cells and rewrites it in place into tab-separated form.
 * ApplyCellRule first makes one pass with FindFirstMarks. A tab before any NUL leads to the
 * decimal-comma check for tab tables. Otherwise the text is cut at its first NUL and tried against
 * the semicolon rule, then ';' with decimal points, then the comma rule. Each check walks the text
 * block by block through ForEachBlock and visits only the bytes set in a match mask, lowest first.
 */
#include "waveform/CellRule.h"

#include "waveform/ByteScan.h"

#include <bit>
#include <cstdint>

namespace waveform {

// Tabs and Commas get the empty string. Only the three other readings change what the file's
// commas or semicolons mean.
std::string CellReadingNote(CellReading reading) {
    switch (reading) {
    case CellReading::SemicolonsDecimalCommas:
        return "cells are separated by ';' and ',' is the decimal point";
    case CellReading::Semicolons:
        return "cells are separated by ';'";
    case CellReading::TabsDecimalCommas:
        return "',' is the decimal point";
    case CellReading::Tabs:
    case CellReading::Commas:
        break;
    }
    return {};
}

namespace detail {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Walks the commas, semicolons and line breaks of the text in order.
class SemicolonCheck {
public:
    // at() must get the positions of each ',', ';', CR and LF in increasing order. endLine() must
    // then be called once more, so the last line, which no line break ends, is judged too.
    explicit SemicolonCheck(std::string_view text) : text_(text) {}

    // False as soon as the text cannot be a semicolon table.
    bool at(std::size_t i) {
        switch (text_[i]) {
        case ',':
            // A comma needs a digit on each side, as in "0,05"; ",5" or "5," fails. The first two
            // tests keep text_[i - 1] and text_[i + 1] inside the text.
            if (i == 0 || i + 1 == text_.size() || !IsDigit(text_[i - 1]) || !IsDigit(text_[i + 1]))
                return false;
            lineComma_ = comma_ = true;
            return true;
        case ';':
            lineSemicolon_ = semicolon_ = true;
            return true;
        default: // CR or LF
            // For CR LF, the CR ends the line and the LF then ends an empty line whose flags were
            // just cleared, so it passes.
            return endLine();
        }
    }

    bool endLine() {
        // A line with a comma but no ';' refuses the rule, for example a lone "1,5"; lines without
        // commas pass.
        const bool ok = !lineComma_ || lineSemicolon_;
        lineComma_ = lineSemicolon_ = false;
        return ok;
    }

    // A text with semicolons but no comma fails here and is left to SemicolonPointsHold.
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
            // hits &= hits - 1 clears the lowest set bit, so countr_zero gives each matching
            // byte's offset in the block in turn. Returning false stops the walk at the first
            // failing byte.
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
        // Only semicolons before the first stop count. With first = 3, the mask (1 << 3) - 1 keeps
        // bits 0 to 2; with first = 0 it keeps none.
        marks.semicolon |= (semicolons & ((std::uint64_t{1} << first) - 1)) != 0;
        const std::size_t stop = at + static_cast<std::size_t>(first);
        // A NUL leaves tab false and sets end to its position; a tab leaves end at the text's
        // size.
        marks.tab = text[stop] == '\t';
        if (!marks.tab) marks.end = stop;
        return false;
    });
    return marks;
}

// ';' with decimal points: no comma, and a ';' on every line that is not empty.
bool SemicolonPointsHold(std::string_view text) {
    bool semicolon = false;
    bool lineSemicolon = false;
    std::size_t lineStart = 0;
    const bool allChecked =
        ForEachBlock(text, [&](std::size_t at, const Block64& block, std::uint64_t inside) {
            for (std::uint64_t hits = block.match(',', ';', '\n', '\r') & inside; hits;
                 hits &= hits - 1) {
                const std::size_t i = at + static_cast<std::size_t>(std::countr_zero(hits));
                if (text[i] == ',') return false;
                if (text[i] == ';') {
                    semicolon = lineSemicolon = true;
                    continue;
                }
                // Only a line that is not empty (i > lineStart) needs a ';', so the LF right after
                // a CR passes. For "1;2" then CR LF, the CR at 3 passes with its ';', and the LF
                // at 4 equals lineStart.
                if (i > lineStart && !lineSemicolon) return false;
                lineSemicolon = false;
                lineStart = i + 1;
            }
            return true;
        });
    // The last line passes when the text ended with a line break or that line held a ';'. At least
    // one ';' is needed overall.
    return allChecked && (lineStart == text.size() || lineSemicolon) && semicolon;
}

// Tabs with decimal commas: a comma, every comma between two digits, no '.'
// next to a digit, no ';'. `end` becomes the text's first NUL.
bool DecimalCommasHold(std::string_view text, std::size_t& end) {
    bool comma = false;
    end = text.size();
    const auto digitAt = [&](std::size_t i) { return i < text.size() && IsDigit(text[i]); };
    const bool allChecked =
        ForEachBlock(text, [&](std::size_t at, const Block64& block, std::uint64_t inside) {
            for (std::uint64_t hits = block.match(',', '.', ';', '\0') & inside; hits;
                 hits &= hits - 1) {
                const std::size_t i = at + static_cast<std::size_t>(std::countr_zero(hits));
                const bool before = i > 0 && IsDigit(text[i - 1]);
                // A NUL ends the check with end at its position; bytes after it are never looked
                // at.
                if (text[i] == '\0') {
                    end = i;
                    return false;
                }
                if (text[i] == ';') return false;
                if (text[i] == '.' && (before || digitAt(i + 1))) return false;
                if (text[i] == ',') {
                    if (!before || !digitAt(i + 1)) return false;
                    comma = true;
                }
            }
            return true;
        });
    // A walk stopped by a NUL counts as passing, but a failing byte before that NUL stops it first
    // and leaves end at the size. At least one comma is needed, so "1", tab, "2" stays Tabs.
    return (allChecked || end < text.size()) && comma;
}

} // namespace

CellReading ApplyCellRule(std::string& text, std::size_t from) {
    const std::string_view rest = std::string_view(text).substr(from);
    const FirstMarks marks = FindFirstMarks(rest);
    if (marks.tab) {
        std::size_t end = 0;
        if (!DecimalCommasHold(rest, end)) return CellReading::Tabs;
        // Only the bytes before the first NUL are rewritten, and the string keeps its size on this
        // path.
        ReplaceByteInPlace(text.data() + from, end, ',', '.');
        return CellReading::TabsDecimalCommas;
    }
    // Cutting at the first NUL makes the checks and rewrites below see only the cells. The data
    // pointer is taken only after this resize.
    text.resize(from + marks.end);
    char* const data = text.data() + from;
    const std::string_view cells(data, marks.end);
    // The two semicolon rules cannot both hold: one needs a comma and the other refuses any.
    if (marks.semicolon && SemicolonRuleHolds(cells)) {
        RewriteBlocks(data, cells.size(), [](Block64& block) {
            block.replace(';', '\t');
            block.replace(',', '.');
        });
        return CellReading::SemicolonsDecimalCommas;
    }
    if (marks.semicolon && SemicolonPointsHold(cells)) {
        ReplaceByteInPlace(data, cells.size(), ';', '\t');
        return CellReading::Semicolons;
    }
    // A text without commas is left unchanged but is still reported as Commas.
    ReplaceByteInPlace(data, cells.size(), ',', '\t');
    return CellReading::Commas;
}

} // namespace detail
} // namespace waveform
