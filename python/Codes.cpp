/*
 * Backs pellorin.codes. Codes checks the keyword arguments, runs them through the command-line
 * parser and converts the source into a shared ScanBuffer. It returns either hex text lines or a
 * read-only numpy array that keeps the buffer alive.
 */
#include "python/Codes.h"

#include "python/OptionArgs.h"
#include "python/Source.h"
#include "waveform/HexLines.h"

#include <pybind11/numpy.h>

#include <memory>

namespace py = pybind11;

namespace pellorin {

// Python's bool is a subclass of int, so it is rejected on its own; otherwise True would pass as 1
// channel. Whether the number or the range name is valid is left to the parser.
std::vector<std::string> CodeArgs(const py::object& channels, const py::object& range) {
    if (!py::isinstance<py::int_>(channels) || py::isinstance<py::bool_>(channels))
        throw py::type_error("channels: a whole number from 1 to 16");
    if (!py::isinstance<py::str>(range))
        throw py::type_error("range: a range name such as '0-10V' or '+-5V'");
    return {"--channels", std::to_string(channels.cast<long long>()), "--range",
            range.cast<std::string>()};
}

namespace {

py::object Codes(const py::object& source, const py::object& channels, const py::object& range,
                 const py::object& columnRanges, bool hex) {
    // "array" fills the file-name slot the parser requires; the source itself is not read from a
    // file.
    const cli::Options options = ParseOptions("array", CodeArgs(channels, range));
    const std::shared_ptr<const waveform::ScanBuffer> made =
        ConvertSource(source, options, columnRanges, 0, [] {
            // The codes go into a numpy array: numpy's import, a good part of
            // a fresh interpreter's time, runs while a table's are made.
            py::module_::import("numpy");
        }).codes;
    const waveform::ScanBuffer& buffer = *made;
    if (hex) {
        py::list lines;
        std::string line;
        // One text line per row, in row order, each built by AppendHexScan in a reused string.
        for (std::size_t row = 0; row < buffer.rows; ++row) {
            line.clear();
            waveform::AppendHexScan(line, buffer.scan(row));
            lines.append(py::str(line));
        }
        return lines;
    }
    // The array owns the codes: nothing is copied.
    auto owner = std::make_unique<std::shared_ptr<const waveform::ScanBuffer>>(made);
    const std::uint16_t* data = buffer.codes.data();
    py::capsule keep(owner.get(), [](void* p) {
        std::unique_ptr<std::shared_ptr<const waveform::ScanBuffer>>(
            static_cast<std::shared_ptr<const waveform::ScanBuffer>*>(p));
    });
    // Released only after the capsule exists: if making the capsule throws, owner still frees the
    // copy.
    owner.release();
    // Shape rows x channels over the buffer's contiguous codes, with the capsule as the array's
    // base, so data stays valid as long as the array does.
    py::array_t<std::uint16_t> codes({buffer.rows, buffer.channels}, data, keep);
    // The board's codes, not a view to write into.
    codes.attr("setflags")(py::arg("write") = false);
    return codes;
}

} // namespace

void BindCodes(py::module_& m) {
    m.def("codes", &Codes, py::arg("source"), py::arg("channels") = 8, py::arg("range") = "0-10V",
          py::arg("column_ranges") = py::none(), py::arg("hex") = false,
          "The codes the board receives for source (a Table or a 2-D array of volts, rows x "
          "columns, any float or integer dtype, either order) on `channels` channels and board "
          "range `range` ('0-5V', '+-5V', '0-10V', '+-10V'), as a read-only uint16 array "
          "(rows x channels). A channel beyond the columns, an empty cell or NaN repeats the "
          "code before it (the very first code is the range's 0 V code); values beyond the "
          "range clip, +-inf included. column_ranges gives each column its own range. "
          "hex=True gives the raw-data view's lines instead ('8000 FFFF ').");
}

} // namespace pellorin
