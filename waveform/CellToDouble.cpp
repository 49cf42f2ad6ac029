/*
 * Reads one cell as a double with detail::ParseDecimal, allowing only ' ' around the number;
 * `value` is written only on success.
 */
#include "waveform/DecimalParse.h"
#include "waveform/NumberText.h"

namespace waveform {

bool CellToDouble(std::string_view cell, double& value) {
    const char* p = cell.data();
    const char* const end = p + cell.size();
    while (p != end && *p == ' ')
        ++p;
    double v = 0;
    p = detail::ParseDecimal(p, end, v);
    if (p == nullptr) return false;
    while (p != end && *p == ' ')
        ++p;
    if (p != end) return false;
    value = v;
    return true;
}

} // namespace waveform
