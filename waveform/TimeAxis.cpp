/*
 * Finds and describes a table's time axis. ReadTimeAxis accepts a file column only if every row
 * from its first number down holds a finite number above the one before. TimeAxisOfValues then
 * takes a unit from the header, or the header's stated time base when the values are sample
 * counts, and turns the values into seconds and measures their step. RecordedTimeAxis falls back
 * to a time base from the header alone, and the text routines put an axis into words for the
 * warnings.
 */
#include "waveform/TimeAxis.h"

#include "waveform/HeaderLines.h"
#include "waveform/NumberText.h"
#include "waveform/TimeUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace waveform {

namespace {

// The unit the header gives file column `col`: the header line nearest the
// numbers that names one.
void ReadUnit(const FileText& file, std::size_t col, TimeAxis& axis) {
    std::string scratch;
    // Header lines are walked from the last upward, so the one nearest the numbers wins; when none
    // names a unit, the axis keeps its default unit fields.
    for (std::size_t line = HeaderLineCount(file); line-- > 0;) {
        const std::vector<std::string_view> cells =
            LineCells(file.line(line, scratch), file.reading());
        if (col >= cells.size()) continue;
        if (const auto unit = CellTimeUnit(cells[col])) {
            axis.secondsPerUnit = unit->seconds;
            axis.unit = unit->name;
            axis.unitLine = line;
            return;
        }
    }
}

// Sample numbers: whole numbers one apart, without a unit.
bool CountsSamples(const TimeAxis& axis) {
    // Values must not be empty: the four values 0, 1, 2, 3 span 3, equal to n, so they count
    // samples.
    const double n = static_cast<double>(axis.seconds.size() - 1);
    return axis.unit.empty() && axis.seconds.back() - axis.seconds.front() == n &&
           std::all_of(axis.seconds.begin(), axis.seconds.end(),
                       [](double v) { return v == std::floor(v); });
}

void Measure(TimeAxis& axis) {
    const std::size_t n = axis.seconds.size();
    // The mean step over n-1 gaps, so n must be at least 2: times 0, 0.001 and 0.002 give a step
    // of 0.001.
    axis.step = (axis.seconds.back() - axis.seconds.front()) / static_cast<double>(n - 1);
    axis.even = true;
    // Even means every gap lies within 1% of the mean step; the loop ends at the first gap that
    // does not.
    for (std::size_t i = 1; i < n && axis.even; ++i)
        axis.even =
            std::fabs(axis.seconds[i] - axis.seconds[i - 1] - axis.step) <= 0.01 * axis.step;
}

std::string StatedText(const StatedTimeBase& base) {
    return DurationText(base.increment) + " a sample from " + DurationText(base.start) + " (line " +
           std::to_string(base.line + 1) + ")";
}

} // namespace

std::string DurationText(double seconds) {
    const char* unit = "s";
    double v = seconds;
    const double size = std::fabs(v);
    // Zero and sizes from 1 s up stay in seconds; 2.5e-5 becomes 25 µs, printed with four
    // significant digits.
    if (size > 0 && size < 1e-6) {
        v *= 1e9;
        unit = "ns";
    } else if (size > 0 && size < 1e-3) {
        v *= 1e6;
        unit = "\u00b5s";
    } else if (size > 0 && size < 1) {
        v *= 1e3;
        unit = "ms";
    }
    char text[48];
    std::snprintf(text, sizeof text, "%.4g %s", v, unit);
    return text;
}

std::optional<TimeAxis> ReadTimeAxis(const Table& table, std::size_t col, std::size_t minRows) {
    if (col >= table.fileColumnCount()) return std::nullopt;
    std::string scratch;
    std::size_t first = table.firstNumberRows()[col];
    // A column the user left out has no first number of its own yet.
    if (first == Table::kDropped && !table.chosen(col)) {
        // Only a cell that the number parser reads to its end and that also converts counts as the
        // column's first number.
        for (std::size_t row = 0; row < table.rowCount() && first == Table::kDropped; ++row) {
            std::string_view cell;
            double v = 0;
            if (detail::CellAt(table.rowView(row, scratch), col, cell) && !cell.empty() &&
                ValFloat(cell).errorPos == 0 && CellToDouble(cell, v))
                first = row;
        }
    }
    // Fewer than minRows rows from the first number give no axis.
    if (first == Table::kDropped || table.rowCount() < first + minRows) return std::nullopt;
    std::vector<double> values;
    for (std::size_t row = first; row < table.rowCount(); ++row) {
        std::string_view cell;
        double v = 0;
        // A cell that is missing, unreadable, infinite or not above the one before rejects the
        // whole column, so the times strictly rise.
        if (!detail::CellAt(table.rowView(row, scratch), col, cell) || !CellToDouble(cell, v) ||
            !std::isfinite(v))
            return std::nullopt;
        if (!values.empty() && !(v > values.back())) return std::nullopt;
        values.push_back(v);
    }
    return TimeAxisOfValues(table.fileText(), col, std::move(values));
}

TimeAxis TimeAxisOfValues(const FileText& file, std::size_t col, std::vector<double> values) {
    TimeAxis axis;
    axis.fileColumn = col;
    axis.seconds = std::move(values);
    ReadUnit(file, col, axis);
    if (CountsSamples(axis)) axis.stated = FindStatedTimeBase(file);
    for (double& t : axis.seconds)
        t = axis.stated ? axis.stated->start + t * axis.stated->increment : t * axis.secondsPerUnit;
    Measure(axis);
    return axis;
}

std::optional<TimeAxis> FindTimeAxis(const Table& table, std::size_t minRows) {
    // The first column in file order that qualifies wins.
    for (std::size_t col = 0; col < table.fileColumnCount(); ++col)
        if (auto axis = ReadTimeAxis(table, col, minRows)) return axis;
    return std::nullopt;
}

std::optional<TimeAxis> RecordedTimeAxis(const Table& table) {
    if (auto axis = FindTimeAxis(table)) return axis;
    const auto stated = FindStatedTimeBase(table.fileText());
    if (!stated) return std::nullopt;
    // The samples start at the file's first data line; the header rows above
    // it have no time.
    const std::size_t header = HeaderLineCount(table.fileText());
    std::size_t first = 0;
    // Rows whose file line is a header line are skipped, not timed.
    while (first < table.rowCount() && table.fileLine(first) < header)
        ++first;
    if (table.rowCount() < first + 2) return std::nullopt;
    TimeAxis axis;
    axis.fileColumn = TimeAxis::kNoColumn;
    axis.stated = stated;
    for (std::size_t row = first; row < table.rowCount(); ++row)
        axis.seconds.push_back(stated->start +
                               static_cast<double>(row - first) * stated->increment);
    Measure(axis);
    return axis;
}

std::string TimeAxisName(const TimeAxis& axis) {
    if (axis.fileColumn == TimeAxis::kNoColumn) return "the header's time base";
    return "column " + std::to_string(axis.fileColumn + 1);
}

std::string TimeAxisSource(const TimeAxis& axis) {
    if (axis.stated && axis.fileColumn == TimeAxis::kNoColumn) return StatedText(*axis.stated);
    if (axis.stated) return "counting samples of " + StatedText(*axis.stated);
    if (axis.unit.empty()) return "in s (no unit named)";
    return "in " + axis.unit + " (line " + std::to_string(axis.unitLine + 1) + ")";
}

std::string TimeAxisText(const TimeAxis& axis) {
    // Five significant digits: the times of a float recorder wobble below that.
    const double hz = axis.rateHz();
    // The rate is rounded to five significant digits, which needs a positive rate: 44100.3 Hz
    // gives digits 4, a step of 1 and no decimals, so 44100; 12.3456 Hz gives digits 1, a step of
    // 0.001 and 3 decimals, so 12.346.
    const int digits = static_cast<int>(std::floor(std::log10(hz)));
    const int decimals = std::max(0, 4 - digits);
    const double unit = std::pow(10.0, digits - 4);
    char number[48];
    std::snprintf(number, sizeof number, "%.*f", decimals, std::round(hz / unit) * unit);
    std::string rate = number;
    // Trailing zeros and a bare point are removed, so 12.500 prints as 12.5.
    if (rate.find('.') != std::string::npos) {
        rate.erase(rate.find_last_not_of('0') + 1);
        if (rate.back() == '.') rate.pop_back();
    }
    rate += " Hz";
    if (axis.even) return DurationText(axis.step) + " a row = " + rate;
    return "uneven steps, " + DurationText(axis.step) + " a row on average = " + rate;
}

} // namespace waveform
