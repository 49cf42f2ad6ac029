/*
 * Accepts a string only when the whole of it is one decimal number, with spaces allowed only in
 * front, and only then parses it with ParseDecimal. A rejected string gives value 0 and the
 * failing index plus one: "1.5x" fails at index 3 and gives 4.
 */
#include "waveform/DecimalParse.h"
#include "waveform/NumberText.h"

namespace waveform {

ValFloatResult ValFloat(std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    const auto fail = [](std::size_t at) { return ValFloatResult{0, at + 1}; };

    while (i < n && text[i] == ' ')
        ++i;
    const std::size_t numberBegin = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == n) return fail(i);
    bool mantissaDigits = false;
    for (; i < n && detail::IsDigit(text[i]); ++i)
        mantissaDigits = true;
    if (i < n && text[i] == '.')
        for (++i; i < n && detail::IsDigit(text[i]); ++i)
            mantissaDigits = true;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent mark needs a digit after it, so "1e" and "1e+" both fail.
        if (i == n || !detail::IsDigit(text[i])) return fail(i);
        while (i < n && detail::IsDigit(text[i]))
            ++i;
    }
    // Trailing spaces, like any other leftover char, fail here.
    if (i != n) return fail(i);

    // '.', '+.' and 'E5' pass the test without a digit to take a value from.
    ValFloatResult result;
    if (mantissaDigits)
        detail::ParseDecimal(text.data() + numberBegin, text.data() + n, result.value);
    return result;
}

} // namespace waveform
