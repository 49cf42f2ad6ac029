/*
 * Builds the messages that place a failed cell conversion: a place line and a box text for people,
 * and a compiler-style line for editors. All of them are keyed on the error's line and column,
 * where 0 in either means the place is unknown.
 */
#include "waveform/ConversionMessage.h"

namespace waveform {

namespace {

std::string_view FileName(std::string_view path) {
    // Only '/' separates directories here.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string CutToChars(std::string_view text, std::size_t chars) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < chars && at < text.size(); ++n) {
        // A byte from 0xC0 up takes up to three following continuation bytes with it, so the two
        // bytes of "é" count as one character.
        const bool lead = static_cast<unsigned char>(text[at++]) >= 0xC0;
        // At most three continuation bytes follow a lead byte.
        for (int k = 0; lead && k < 3 && at < text.size() && IsContinuation(text[at]); ++k)
            ++at;
    }
    // No ellipsis is added when the whole text fits.
    if (at >= text.size()) return std::string(text);
    return std::string(text.substr(0, at)) + "\u2026";
}

std::string ConversionPlaceText(const ConversionError& error, std::string_view path) {
    if (error.line == 0 || error.column == 0) return {};
    return "Line " + std::to_string(error.line) + ", column " + std::to_string(error.column) +
           " of " + std::string(FileName(path)) + ".";
}

std::string ConversionBoxText(const ConversionError& error, std::string_view path) {
    std::string text = error.what();
    const std::string place = ConversionPlaceText(error, path);
    if (!place.empty()) text += "\n" + place;
    return text;
}

std::string ConversionCompilerLine(const ConversionError& error, std::string_view file) {
    if (error.line == 0 || error.column == 0) return std::string(file) + ": " + error.what();
    return std::string(file) + ":" + std::to_string(error.line) + ":" +
           std::to_string(error.column) + ": '" + CutToChars(error.cell, kQuotedCellChars) +
           "' is not a valid floating point value";
}

} // namespace waveform
