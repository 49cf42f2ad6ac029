/*
 * Checks how a cell conversion failure becomes text. The box form adds a second line with the
 * line, the column and the file name without its folder, while the one-line form prefixes
 * path:line:column. The one-line form also cuts the quoted cell at eighty characters, counting
 * UTF-8 characters rather than bytes.
 */
#include "waveform/ConversionMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using waveform::ConversionError;

// Builds a failure that knows its line, column and cell, as the placed cases below need.
ConversionError Failure(const std::string& cell, std::size_t line, std::size_t column) {
    ConversionError error("'" + cell + "' is not a valid floating point value");
    error.line = line;
    error.column = column;
    error.cell = cell;
    return error;
}

TEST(ConversionMessage, TheBoxAddsTheLineAndColumnOfTheFileNamedWithoutItsFolder) {
    const ConversionError e = Failure("Volt", 2, 2);
    EXPECT_EQ(waveform::ConversionPlaceText(e, "/data/scope/agilent.csv"),
              "Line 2, column 2 of agilent.csv.");
    EXPECT_EQ(waveform::ConversionBoxText(e, "/data/scope/agilent.csv"),
              "'Volt' is not a valid floating point value\nLine 2, column 2 of agilent.csv.");
    EXPECT_EQ(waveform::ConversionBoxText(e, "agilent.csv"),
              "'Volt' is not a valid floating point value\nLine 2, column 2 of agilent.csv.");
    // An error that does not know its place keeps its one line.
    const ConversionError unplaced("'x' is not a valid floating point value");
    EXPECT_EQ(waveform::ConversionBoxText(unplaced, "a.tsv"), unplaced.what());
    // Without a place, the one-line form is the path, a colon and the message, with no line or
    // column.
    EXPECT_EQ(waveform::ConversionCompilerLine(unplaced, "a.tsv"),
              "a.tsv: 'x' is not a valid floating point value");
}

TEST(ConversionMessage, TheCommandLineFormCutsTheCellAtEightyCharacters) {
    const std::string e80(80, 'e');
    const std::string u80 = [] {
        std::string s;
        for (int i = 0; i < 80; ++i)
            s += "\u00e9"; // two bytes each
        return s;
    }();
    struct Case {
        std::string cell;
        std::string quoted;
    };
    // Cells of exactly 80 characters stay whole; one more, whether ASCII or two-byte, is cut to 80
    // and followed by an ellipsis, and a cell of 5 << 20 bytes is cut the same way.
    const Case cases[] = {
        {"x", "x"},
        {e80, e80},
        {e80 + "f", e80 + "\u2026"},
        {std::string(5 << 20, 'z'), std::string(80, 'z') + "\u2026"},
        {u80, u80},
        {u80 + "\u00e9", u80 + "\u2026"},
        // A character is never cut in its middle.
        {std::string(79, 'a') + "\u20ac\u20ac", std::string(79, 'a') + "\u20ac\u2026"},
        // A stray continuation byte or a lone lead byte counts as one character.
        {std::string(79, 'a') + "\x80\x80", std::string(79, 'a') + "\x80\u2026"},
        {"\xc3", "\xc3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(waveform::ConversionCompilerLine(Failure(c.cell, 34, 2), "runs/tran.txt"),
                  "runs/tran.txt:34:2: '" + c.quoted + "' is not a valid floating point value")
            << c.cell.substr(0, 100);
}

} // namespace
