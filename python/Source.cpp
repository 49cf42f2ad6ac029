/*
 * Turns a Python source, either a Table from read() or a 2-D numeric numpy array of volts, into
 * the scan codes the board takes. VoltsArray checks an array and brings it to float64, and
 * ColumnRanges turns an optional list of range names into one range per column. ConvertSource
 * sends a Table through its table conversion and an array straight to BuildScanBufferFromVolts.
 */
#include "python/Source.h"

#include "python/Errors.h"
#include "python/TableObject.h"
#include "waveform/BoardRange.h"
#include "waveform/ConversionSettings.h"
#include "waveform/VoltsCodes.h"

#include <pybind11/numpy.h>

namespace py = pybind11;

namespace pellorin {
py::array VoltsArray(const py::object& source) {
    if (!py::isinstance<py::array>(source))
        throw py::type_error("source: a table from pellorin.read or a 2-D numpy array of volts, "
                             "not " +
                             std::string(py::str(source.get_type().attr("__name__"))));
    py::array array = py::reinterpret_borrow<py::array>(source);
    if (array.ndim() != 2)
        throw py::value_error("source: a 2-D array (rows x columns) of volts, not " +
                              std::to_string(array.ndim()) + "-D");
    // Kinds f, i and u admit floating, signed and unsigned integer arrays; bool, complex and
    // object arrays are refused.
    const char kind = array.dtype().kind();
    if (kind != 'f' && kind != 'i' && kind != 'u')
        throw py::type_error("source: an array of floating point or integer volts, not dtype " +
                             std::string(py::str(array.dtype())));
    // float64 is read in place whatever its order; any other dtype is converted once.
    if (array.dtype().is(py::dtype::of<double>()) && array.strides(0) % sizeof(double) == 0 &&
        array.strides(1) % sizeof(double) == 0)
        return array;
    return array.attr("astype")(py::dtype::of<double>());
}

std::vector<int> ColumnRanges(const py::object& columnRanges, std::size_t columns, int boardRange) {
    if (columnRanges.is_none()) return waveform::FreshColumnRanges(columns, boardRange);
    // A str is a sequence of characters, so it is refused explicitly.
    if (py::isinstance<py::str>(columnRanges) || !py::isinstance<py::sequence>(columnRanges))
        throw py::type_error("column_ranges: a list of range names, one per column");
    const py::sequence names = columnRanges.cast<py::sequence>();
    // Example: two names for a three-column source raise 'column_ranges: 2 ranges for 3 columns'.
    if (names.size() != columns)
        throw py::value_error("column_ranges: " + std::to_string(names.size()) + " ranges for " +
                              std::to_string(columns) + " columns");
    std::vector<int> ranges;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!py::isinstance<py::str>(names[i]))
            throw py::type_error("column_ranges[" + std::to_string(i) + "]: a range name");
        const auto range = waveform::ParseRangeName(names[i].cast<std::string>());
        if (!range)
            throw py::value_error("column_ranges[" + std::to_string(i) + "]: unknown range '" +
                                  names[i].cast<std::string>() +
                                  "' (choose 0-5V, \u00b15V, 0-10V or \u00b110V)");
        ranges.push_back(*range);
    }
    return ranges;
}

SourceCodes ConvertSource(const py::object& source, const cli::Options& options,
                          const py::object& columnRanges, std::size_t padScans,
                          const std::function<void()>& meanwhile) {
    SourceCodes out;
    if (py::isinstance<TableObject>(source)) {
        const TableObject& table = source.cast<const TableObject&>();
        out.name = table.name;
        waveform::ConversionSettings settings;
        settings.channels = options.channels;
        settings.boardRange = options.range;
        // Per-column ranges are checked against the table's columns.
        if (!columnRanges.is_none())
            settings.columnRanges =
                ColumnRanges(columnRanges, Loaded(table).table->columnCount(), options.range);
        // padScans is not used for a Table; meanwhile is handed to its conversion.
        const auto conversion = TableConversion(table, settings, meanwhile);
        out.codes = conversion->codes;
        out.columnRanges = conversion->settings.columnRanges;
        out.table = table.state->loaded.table;
        return out;
    }
    const py::array array = VoltsArray(source);
    out.name = "array";
    const auto columns = static_cast<std::size_t>(array.shape(1));
    if (columns == 0) throw py::value_error("source: the array has no column");
    out.columnRanges = ColumnRanges(columnRanges, columns, options.range);
    // Byte strides become element strides, which VoltsArray keeps divisible by 8; for example, 16
    // bytes becomes 2.
    const auto step = static_cast<py::ssize_t>(sizeof(double));
    const waveform::VoltsMatrix volts{.data = static_cast<const double*>(array.data()),
                                      .rows = static_cast<std::size_t>(array.shape(0)),
                                      .columns = columns,
                                      .rowStride = array.strides(0) / step,
                                      .columnStride = array.strides(1) / step};
    {
        // array stays referenced by the local, so its data is read without the interpreter lock.
        const py::gil_scoped_release unlocked;
        out.codes = std::make_shared<const waveform::ScanBuffer>(waveform::BuildScanBufferFromVolts(
            volts, options.channels, out.columnRanges, options.range, padScans));
    }
    return out;
}

} // namespace pellorin
