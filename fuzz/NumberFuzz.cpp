// The two number readers against a plain reference: a regular expression
// says what is a number, the C library's strtod what it is worth.
#include "waveform/NumberText.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <regex>
#include <string>

namespace {

const std::regex& LoadTimeNumber() {
    static const std::regex re(R"(^ *[+-]?(?=.)[0-9]*(\.[0-9]*)?([eE][+-]?[0-9]+)?$)");
    return re;
}

const std::regex& PlayTimeNumber() {
    static const std::regex re(R"(^ *[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)? *$)");
    return re;
}

double ReferenceValue(const std::string& text) {
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    std::string trimmed = text.substr(text.find_first_not_of(' '));
    return strtod_l(trimmed.c_str(), nullptr, c);
}

[[noreturn]] void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s for '%s'\n", what, text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 200) return 0; // keeps the regular expressions quick
    const std::string text(reinterpret_cast<const char*>(data), size);

    const bool loadNumber = std::regex_match(text, LoadTimeNumber());
    const auto result = waveform::ValFloat(text);
    if ((result.errorPos == 0) != loadNumber) Fail("ValFloat disagrees", text);
    if (result.errorPos > size + 1) Fail("ValFloat error position outside the text", text);

    const bool playNumber = std::regex_match(text, PlayTimeNumber());
    double value = 0;
    if (waveform::CellToDouble(text, value) != playNumber) Fail("CellToDouble disagrees", text);
    if (playNumber) {
        const double expected = ReferenceValue(text);
        if (value != expected) // +0 and -0 give the same code
            Fail("CellToDouble value differs from strtod", text);
    }
    return 0;
}
