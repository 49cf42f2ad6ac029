/*
 * Draws into a PNG file, from Python, the picture pellorin-play --plot draws. Plot checks the
 * path, builds command-line arguments in PlotArgs and parses them into options. It then uses a
 * Table's loaded data as is, or first writes an array out as table text (ArrayTable). A preview
 * with one range per column is drawn by a drawing module found next to this shared library.
 * Drawing runs with the interpreter released; refusals and write failures come back as ValueError,
 * RuntimeError or OSError.
 */
#include "python/Plot.h"

#include "cli/OutputFile.h"
#include "cli/PlotPicture.h"
#include "python/Codes.h"
#include "python/Errors.h"
#include "python/OptionArgs.h"
#include "python/Source.h"
#include "python/TableObject.h"
#include "waveform/ConversionSettings.h"
#include "waveform/SameFile.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>

namespace py = pybind11;

namespace pellorin {
namespace {

// bool is refused although Python counts it as an int; name and what make up the TypeError
// message.
std::string WholeNumber(const py::object& value, const char* name, const char* what) {
    if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value))
        throw py::type_error(std::string(name) + ": " + what);
    return std::to_string(value.cast<long long>());
}

// Values are checked only for their Python type here; width and height always have values, so
// --width and --height are always passed.
std::vector<std::string> PlotArgs(const std::string& path, const py::object& channels,
                                  const py::object& range, const py::object& rate,
                                  const py::object& lanes, const py::object& show,
                                  const py::object& fromRow, const py::object& toRow,
                                  const py::object& width, const py::object& height) {
    std::vector<std::string> args = CodeArgs(channels, range);
    if (!rate.is_none())
        args.insert(args.end(),
                    {"--rate", WholeNumber(rate, "rate", "a whole number of Hz from 256 to 8192")});
    args.insert(args.end(), {"--plot", path});
    args.insert(args.end(), {"--width", WholeNumber(width, "width", "a whole number of pixels")});
    args.insert(args.end(),
                {"--height", WholeNumber(height, "height", "a whole number of pixels")});
    if (!lanes.is_none()) {
        // None passes neither flag, leaving the choice to the options' default.
        if (!py::isinstance<py::bool_>(lanes))
            throw py::type_error("lanes: True (a lane per channel), False (overlaid) or None");
        args.emplace_back(lanes.cast<bool>() ? "--lanes" : "--overlaid");
    }
    if (!show.is_none()) {
        std::string text;
        // A str is tested first because it is also a sequence; it is passed as written.
        if (py::isinstance<py::str>(show)) {
            text = show.cast<std::string>();
        } else if (py::isinstance<py::sequence>(show)) {
            // A list such as [1, 3] is joined as '1,3', and each item must be a whole number.
            for (const py::handle channel : show)
                text += (text.empty() ? "" : ",") +
                        WholeNumber(py::reinterpret_borrow<py::object>(channel), "show",
                                    "a list of channels counted from 1, or a text such as '1,3-5'");
        } else {
            throw py::type_error(
                "show: a text such as '1,3-5' or a list of channels counted from 1");
        }
        args.insert(args.end(), {"--show", text});
    }
    if (!fromRow.is_none())
        args.insert(args.end(),
                    {"--from", WholeNumber(fromRow, "from_row", "a row number from 1")});
    if (!toRow.is_none())
        args.insert(args.end(), {"--to", WholeNumber(toRow, "to_row", "a row number from 1")});
    return args;
}

// An array drawn as the table it would be written as: every value in its
// shortest exact text (NaN an empty cell), so the picture and its warnings are
// those of that table.
waveform::LoadedTable ArrayTable(const py::object& source) {
    // A C-contiguous float64 copy is made when the array is not one already, so data can be
    // indexed as row * columns + k.
    const auto volts =
        py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(VoltsArray(source));
    const auto rows = static_cast<std::size_t>(volts.shape(0));
    const auto columns = static_cast<std::size_t>(volts.shape(1));
    if (columns == 0) throw py::value_error("source: the array has no column");
    const double* data = volts.data();
    // volts keeps the buffer alive, so the text is built without the interpreter lock.
    const py::gil_scoped_release unlocked;
    std::string text;
    // Reserves about 8 characters per value as a size guess.
    text.reserve(rows * columns * 8);
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t k = 0; k < columns; ++k) {
            if (k != 0) text += '\t';
            const double v = data[row * columns + k];
            // inf clips as the largest value of its sign does.
            if (v == v) text += NumberText(std::isinf(v) ? std::copysign(1e308, v) : v);
        }
        text += '\n';
    }
    return waveform::LoadTableText(std::move(text), "array");
}

// The drawing module beside the board library in the build tree, or in the
// programs' private library folder once installed, found from this module's
// own folder (the interpreter is no program of ours).
const plot::PngModule* DrawingModule() {
    std::string reason;
    Dl_info self{};
    std::vector<std::filesystem::path> folders;
    // dladdr on one of this module's own functions gives the path of the loaded extension file; if
    // it fails, the folder list stays empty and LoadPngModule's reason is raised when nothing
    // loads.
    if (dladdr(reinterpret_cast<const void*>(&DrawingModule), &self) != 0 && self.dli_fname) {
        const std::filesystem::path folder = std::filesystem::path(self.dli_fname).parent_path();
        folders = {folder / PELLORIN_PNG_BUILD_DIR, folder / PELLORIN_PNG_INSTALL_DIR};
    }
    const plot::PngModule* module = cli::LoadPngModule(folders, reason);
    if (!module) throw std::runtime_error("cannot draw the picture: " + reason);
    return module;
}

void Plot(const py::object& source, const py::object& path, const py::object& channels,
          const py::object& range, const py::object& rate, const py::object& lanes,
          const py::object& show, const py::object& fromRow, const py::object& toRow,
          const py::object& width, const py::object& height) {
    // Accepts a str or an os.PathLike; os.fspath turns either into the file name.
    if (!py::isinstance<py::str>(path) &&
        !py::isinstance(path, py::module_::import("os").attr("PathLike")))
        throw py::type_error("path: the picture's file name");
    const std::string out = py::str(py::module_::import("os").attr("fspath")(path));
    const TableObject* table =
        py::isinstance<TableObject>(source) ? &source.cast<const TableObject&>() : nullptr;
    py::object givenRate = rate;
    // As in play(), a Table's time column rate stands in for an unset rate.
    if (rate.is_none() && table && table->rate) givenRate = py::int_(*table->rate);
    const cli::Options options =
        ParseOptions(table ? table->name : "array", PlotArgs(out, channels, range, givenRate, lanes,
                                                             show, fromRow, toRow, width, height));
    // The picture never replaces the table it shows (also through a link).
    if (table && waveform::SameFile(out, table->name))
        throw py::value_error("path " + out + ": refusing to write the picture onto the table " +
                              table->name + " (the same file)");
    const waveform::LoadedTable loaded = table ? Loaded(*table) : ArrayTable(source);
    // Only a Table is checked here, since an array with no column was already refused in
    // ArrayTable.
    if (table && loaded.table->columnCount() == 0)
        RaiseLoadError(table->name + ": no column holds a number");
    const plot::PngModule* module = DrawingModule();

    waveform::ConversionSettings settings;
    settings.channels = options.channels;
    settings.boardRange = options.range;
    // column_ranges is not an argument here: every column takes the board range from the options.
    settings.columnRanges = waveform::FreshColumnRanges(loaded.table->columnCount(), options.range);
    std::variant<plot::PngRequest, std::string> picture;
    std::optional<std::string> png;
    {
        const py::gil_scoped_release unlocked;
        // Plotter, preview and request are made with the lock released; png stays empty if the
        // request was refused or drawing failed.
        const plot::PngModule::Plotter plotter = module->open("pellorin");
        const waveform::Preview preview = waveform::MakePreview(loaded.table, settings);
        picture = cli::PictureRequest(options, loaded.summary, preview);
        if (const auto* request = std::get_if<plot::PngRequest>(&picture))
            png = module->draw(*plotter, preview, *request);
    }
    // A refused view comes back as text; its first word is replaced by from_row so the message
    // names the Python argument.
    if (const auto* refused = std::get_if<std::string>(&picture))
        throw py::value_error("from_row" + refused->substr(refused->find(' ')));
    if (!png) throw std::runtime_error(out + ": cannot write the picture: PNG encoding failed");
    const std::string reason = cli::WriteOutputFile(out, *png);
    if (!reason.empty()) {
        // Raised as OSError through the Python error indicator, carrying the reason text.
        PyErr_SetString(PyExc_OSError, (out + ": cannot write the picture: " + reason).c_str());
        throw py::error_already_set();
    }
}

} // namespace

void BindPlot(py::module_& m) {
    // Defaults match play()'s: 8 channels and 0-10V.
    m.def("plot", &Plot, py::arg("source"), py::arg("path"), py::arg("channels") = 8,
          py::arg("range") = "0-10V", py::arg("rate") = py::none(), py::arg("lanes") = py::none(),
          py::arg("show") = py::none(), py::arg("from_row") = py::none(),
          py::arg("to_row") = py::none(), py::arg("width") = 1200, py::arg("height") = 400,
          "Draws the picture pellorin-play --plot draws of source (a Table or a 2-D array of "
          "volts, drawn as that table) into the PNG file path: what a Play with `channels`, "
          "`range` and `rate` would send. lanes: True a lane per channel, False overlaid, None "
          "lanes from 4 channels on (--lanes, --overlaid); show: the channels drawn ('1,3-5' or "
          "[1, 3]); from_row, to_row: the rows in sight, from 1 (--from, --to); width, height "
          "in pixels. Refuses (ValueError) to write onto the table it shows. Qt is loaded on "
          "the first picture, not at import.");
}

} // namespace pellorin
