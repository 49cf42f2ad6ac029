#include "waveform/TimeAxis.h"

#include "waveform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace waveform {

namespace {

// A header above the column that names milliseconds ("Time (ms)", "(ms)").
bool HeaderSaysMilliseconds(const Table& table, std::size_t col, std::size_t firstNumber) {
    for (std::size_t row = 0; row < firstNumber && row < table.rowCount(); ++row) {
        const LineSpan span = table.rowLines()[row];
        std::string_view cell;
        const std::string_view line =
            std::string_view(table.fileText().text()).substr(span.begin, span.end - span.begin);
        if (detail::CellAt(line, col, cell) && cell.find("ms") != std::string_view::npos)
            return true;
    }
    return false;
}

std::string Duration(double seconds) {
    const char* unit = "s";
    double v = seconds;
    if (v < 1e-6) {
        v *= 1e9;
        unit = "ns";
    } else if (v < 1e-3) {
        v *= 1e6;
        unit = "\u00b5s";
    } else if (v < 1) {
        v *= 1e3;
        unit = "ms";
    }
    char text[48];
    std::snprintf(text, sizeof text, "%.4g %s", v, unit);
    return text;
}

} // namespace

std::optional<TimeAxis> ReadTimeAxis(const Table& table, std::size_t col, std::size_t minRows) {
    if (col >= table.fileColumnCount()) return std::nullopt;
    const std::string_view text(table.fileText().text());
    std::size_t first = table.firstNumberRows()[col];
    // A column the user left out has no first number of its own yet.
    if (first == Table::kDropped && !table.chosen(col)) {
        for (std::size_t row = 0; row < table.rowCount() && first == Table::kDropped; ++row) {
            const LineSpan span = table.rowLines()[row];
            std::string_view cell;
            double v = 0;
            if (detail::CellAt(text.substr(span.begin, span.end - span.begin), col, cell) &&
                !cell.empty() && ValFloat(cell).errorPos == 0 && CellToDouble(cell, v))
                first = row;
        }
    }
    if (first == Table::kDropped || table.rowCount() < first + minRows) return std::nullopt;
    TimeAxis axis;
    axis.fileColumn = col;
    for (std::size_t row = first; row < table.rowCount(); ++row) {
        const LineSpan span = table.rowLines()[row];
        std::string_view cell;
        double v = 0;
        if (!detail::CellAt(text.substr(span.begin, span.end - span.begin), col, cell) ||
            !CellToDouble(cell, v) || !std::isfinite(v))
            return std::nullopt;
        if (!axis.seconds.empty() && !(v > axis.seconds.back())) return std::nullopt;
        axis.seconds.push_back(v);
    }
    if (HeaderSaysMilliseconds(table, col, first)) axis.secondsPerUnit = 1e-3;
    for (double& t : axis.seconds)
        t *= axis.secondsPerUnit;
    const std::size_t n = axis.seconds.size();
    axis.step = (axis.seconds.back() - axis.seconds.front()) / static_cast<double>(n - 1);
    axis.even = true;
    for (std::size_t i = 1; i < n && axis.even; ++i)
        axis.even =
            std::fabs(axis.seconds[i] - axis.seconds[i - 1] - axis.step) <= 0.01 * axis.step;
    return axis;
}

std::optional<TimeAxis> FindTimeAxis(const Table& table, std::size_t minRows) {
    for (std::size_t col = 0; col < table.fileColumnCount(); ++col)
        if (auto axis = ReadTimeAxis(table, col, minRows)) return axis;
    return std::nullopt;
}

std::string TimeAxisText(const TimeAxis& axis) {
    // Five significant digits: the times of a float recorder wobble below that.
    const double hz = axis.rateHz();
    const int digits = static_cast<int>(std::floor(std::log10(hz)));
    const int decimals = std::max(0, 4 - digits);
    const double unit = std::pow(10.0, digits - 4);
    char number[48];
    std::snprintf(number, sizeof number, "%.*f", decimals, std::round(hz / unit) * unit);
    std::string rate = number;
    if (rate.find('.') != std::string::npos) {
        rate.erase(rate.find_last_not_of('0') + 1);
        if (rate.back() == '.') rate.pop_back();
    }
    rate += " Hz";
    if (axis.even) return Duration(axis.step) + " a row = " + rate;
    return "uneven steps, " + Duration(axis.step) + " a row on average = " + rate;
}

} // namespace waveform
