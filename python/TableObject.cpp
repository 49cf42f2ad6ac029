#include "python/TableObject.h"

#include "board/PlayerEvents.h"
#include "cli/TimeOptions.h"
#include "python/Errors.h"
#include "python/OptionArgs.h"
#include "waveform/ConversionSettings.h"
#include "waveform/NumberText.h"
#include "waveform/ReadingHint.h"
#include "waveform/StreamedCodes.h"
#include "waveform/TableWarnings.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <limits>

namespace py = pybind11;

namespace pellorin {
namespace {

std::vector<std::string> ReadArgs(std::size_t skipLines, const py::object& columns,
                                  const py::object& run, const py::object& time) {
    std::vector<std::string> args;
    if (skipLines != 0) args.insert(args.end(), {"--skip-lines", std::to_string(skipLines)});
    if (!columns.is_none()) {
        std::string text;
        if (py::isinstance<py::str>(columns)) {
            text = columns.cast<std::string>();
        } else if (py::isinstance<py::sequence>(columns)) {
            for (const py::handle column : columns) {
                if (!py::isinstance<py::int_>(column))
                    throw py::type_error("columns: a list of file columns counted from 1, or a "
                                         "text such as '2-' or '3,1'");
                text += (text.empty() ? "" : ",") + std::to_string(column.cast<long long>());
            }
        } else {
            throw py::type_error("columns: a text such as '2-' or '3,1', or a list of file "
                                 "columns counted from 1");
        }
        args.insert(args.end(), {"--columns", text});
    }
    if (!run.is_none()) {
        if (py::isinstance<py::str>(run))
            args.insert(args.end(), {"--run", run.cast<std::string>()});
        else if (py::isinstance<py::int_>(run) && !py::isinstance<py::bool_>(run))
            args.insert(args.end(), {"--run", std::to_string(run.cast<long long>())});
        else
            throw py::type_error("run: 'all' or the number of a run from 1");
    }
    if (!time.is_none()) {
        if (py::isinstance<py::str>(time) && time.cast<std::string>() == "rate")
            args.insert(args.end(), {"--rate", "file"});
        else if (py::isinstance<py::int_>(time) && !py::isinstance<py::bool_>(time))
            args.insert(args.end(), {"--resample", std::to_string(time.cast<long long>())});
        else
            throw py::type_error("time: 'rate' (the rate of the time column) or a rate in Hz to "
                                 "resample at");
    }
    return args;
}

// The hint pellorin-play prints for a table read as written (a file small
// enough to be tried the other ways).
std::optional<std::string> Hint(const std::string& path, const waveform::LoadedTable& loaded) {
    if (loaded.table->fileText().text().size() > waveform::kHintedBytes) return std::nullopt;
    const auto hint =
        waveform::FindReadingHint(*loaded.table, [&](const waveform::ReadChoice& choice) {
            return waveform::LoadTable(path, {}, choice);
        });
    if (!hint) return std::nullopt;
    return hint->why + "; try " + hint->options;
}

TableObject Read(const std::string& path, std::size_t skipLines, const py::object& columns,
                 const py::object& run, const py::object& time) {
    cli::Options options = ParseOptions(path, ReadArgs(skipLines, columns, run, time));
    TableObject table;
    table.name = cli::TableName(options);
    const bool asWritten = options.read.isDefault() && !options.rateFromFile && !options.resample;
    std::string refused;
    try {
        const py::gil_scoped_release unlocked;
        if (asWritten) {
            table.bytes = std::make_shared<waveform::FileBytes>(waveform::ReadFileBytes(path));
        } else {
            table.loaded = waveform::LoadTable(path, {}, options.read);
            const cli::TimeOutcome time = cli::ApplyTimeOptions(options, table.loaded);
            refused = time.refused;
            table.timeWarning = time.warning;
            if (refused.empty() && options.read.isDefault() && !options.resample)
                table.hint = Hint(path, table.loaded);
        }
    } catch (const waveform::LoadError& e) {
        RaiseLoadError(table.name + ": " + e.what());
    }
    if (!refused.empty()) RaiseLoadError(table.name + ": " + refused);
    if (options.rateFromFile) table.rate = options.rate;
    return table;
}

// "line 2, column 2: ..." gives its place, "line 1 holds ..." its line; other
// warnings concern a whole channel.
py::object Warning(const py::object& type, const std::string& text) {
    unsigned long long line = 0;
    unsigned long long column = 0;
    const int found = std::sscanf(text.c_str(), "line %llu, column %llu", &line, &column);
    if (found == 2) return type(line, column, text);
    if (found == 1) return type(line, py::none(), text);
    return type(py::none(), py::none(), text);
}

py::list Warnings(TableObject& table, const py::object& type) {
    if (table.warnings) return *table.warnings;
    const waveform::Table& t = *Loaded(table).table;
    waveform::ConversionSettings settings;
    settings.columnRanges = waveform::FreshColumnRanges(t.columnCount(), settings.boardRange);
    std::vector<std::string> texts;
    if (!table.timeWarning.empty()) texts.push_back(table.timeWarning);
    {
        const py::gil_scoped_release unlocked;
        std::optional<waveform::ScanBuffer> buffer;
        std::optional<waveform::ConversionError> failure;
        try {
            buffer = waveform::BuildScanBuffer(t, settings.channels, settings.columnRanges,
                                               settings.boardRange, board::kPadScans);
        } catch (const waveform::ConversionError& e) {
            failure = e;
        }
        const std::vector<std::string> found = waveform::TableWarnings(
            t, settings, buffer ? &*buffer : nullptr, failure ? &*failure : nullptr);
        texts.insert(texts.end(), found.begin(), found.end());
    }
    py::list warnings;
    for (const std::string& text : texts)
        warnings.append(Warning(type, text));
    table.warnings = warnings;
    return warnings;
}

py::array_t<double> Volts(const TableObject& table) {
    const waveform::Table& t = *Loaded(table).table;
    const std::size_t rows = t.rowCount();
    const std::size_t columns = t.columnCount();
    py::array_t<double> volts({rows, columns});
    double* out = volts.mutable_data();
    std::optional<waveform::ConversionError> failure;
    {
        const py::gil_scoped_release unlocked;
        std::fill(out, out + rows * columns, std::numeric_limits<double>::quiet_NaN());
        for (std::size_t row = 0; row < rows && !failure; ++row) {
            t.forEachCell(row, columns, [&](std::size_t k, std::string_view cell) {
                if (cell.empty() || failure) return;
                double v = 0;
                if (waveform::CellToDouble(cell, v)) {
                    out[row * columns + k] = v;
                    return;
                }
                failure.emplace("'" + std::string(cell) + "' is not a valid floating point value");
                failure->line = t.fileLine(row) + 1;
                failure->column = t.fileColumn(k) + 1;
                failure->cell = std::string(cell);
            });
        }
    }
    if (failure) RaiseConversionError(*failure, table.name);
    return volts;
}

} // namespace

const waveform::LoadedTable& Loaded(const TableObject& table) {
    if (table.loadFailure) RaiseLoadError(*table.loadFailure);
    if (!table.bytes) return table.loaded;
    const std::shared_ptr<waveform::FileBytes> bytes = std::move(table.bytes);
    std::string held = bytes.use_count() == 1 ? std::move(bytes->text) : bytes->text;
    try {
        auto text = waveform::MakeFileText(std::move(held), 0, {}, bytes->change, bytes->bytesRead);
        auto made =
            std::make_shared<const waveform::Table>(waveform::Table::Clean(std::move(text)));
        std::string summary = waveform::Summary(table.name, *made);
        table.loaded = waveform::LoadedTable{std::move(made), std::move(summary)};
        table.hint = Hint(table.name, table.loaded);
    } catch (const waveform::LoadError& e) {
        table.loadFailure = table.name + ": " + e.what();
        RaiseLoadError(*table.loadFailure);
    }
    return table.loaded;
}

std::optional<waveform::ScanBuffer> StreamedCodes(const TableObject& table, std::size_t channels,
                                                  int boardRange, std::size_t padScans) {
    // A file that changed while it was read is left to the whole load, which says so.
    if (!table.bytes || table.bytes->change != waveform::SizeChange::None) return std::nullopt;
    waveform::StreamSettings settings;
    settings.channels = channels;
    settings.boardRange = boardRange;
    settings.padScans = padScans;
    auto pending =
        std::async(std::launch::async, [bytes = table.bytes, name = table.name, settings] {
            const std::string& text = bytes->text;
            const waveform::ByteSource source = [&text](std::uint64_t offset, char* into,
                                                        std::size_t size) {
                const std::size_t n =
                    offset < text.size() ? std::min<std::size_t>(size, text.size() - offset) : 0;
                std::memcpy(into, text.data() + offset, n);
                return n;
            };
            return waveform::StreamCodes(source, text.size(), name, settings);
        });
    // The codes go into a numpy array: numpy's import, a good part of a fresh
    // interpreter's time, runs while they are converted.
    py::module_::import("numpy");
    std::optional<waveform::StreamedCodes> streamed;
    {
        const py::gil_scoped_release unlocked;
        streamed = pending.get();
    }
    if (!streamed) return std::nullopt;
    return std::move(streamed->buffer);
}

void BindTable(py::module_& m) {
    const py::module_ collections = py::module_::import("collections");
    const py::object warningType =
        collections.attr("namedtuple")("Warning", py::make_tuple("line", "column", "text"));
    warningType.attr("__module__") = "pellorin";
    warningType.attr("__doc__") =
        "A warning pellorin-play prints before a Play: line and column (from 1) of the cell it "
        "concerns, or None for a whole channel, and its text.";
    m.attr("Warning") = warningType;

    py::class_<TableObject>(m, "Table",
                            "A table read as pellorin-play reads it: header text blanked, "
                            "columns without any number dropped.")
        .def_property_readonly(
            "rows", [](const TableObject& t) { return Loaded(t).table->rowCount(); },
            "Rows of the table; every row is one scan.")
        .def_property_readonly(
            "columns", [](const TableObject& t) { return Loaded(t).table->columnCount(); },
            "Columns kept (those that hold a number).")
        .def_property_readonly(
            "summary", [](const TableObject& t) { return Loaded(t).summary; },
            "The file label's text: 'wave.tsv - 1000 Rows, 2 Cols'.")
        .def_property_readonly(
            "hint",
            [](const TableObject& t) {
                Loaded(t);
                return t.hint;
            },
            "The reading hint ('line 1 is a header; try --skip-lines 1'), or None.")
        .def_readonly("rate", &TableObject::rate,
                      "The rate in Hz of the time column when read with time='rate', else None.")
        .def_readonly("name", &TableObject::name, "The file as named in messages.")
        .def_property_readonly(
            "warnings", [warningType](TableObject& t) { return Warnings(t, warningType); },
            "The warnings pellorin-play prints before a Play with 8 channels on 0-10V "
            "(pellorin.Warning items: line, column, text).")
        .def("volts", &Volts,
             "The table in volts as a new float64 array (rows x columns); an empty cell is NaN. "
             "Raises ConversionError at a cell that is not a number.")
        .def("__repr__",
             [](const TableObject& t) { return "<pellorin.Table " + Loaded(t).summary + ">"; });

    m.def("read", &Read, py::arg("path"), py::arg("skip_lines") = 0,
          py::arg("columns") = py::none(), py::arg("run") = py::none(),
          py::arg("time") = py::none(),
          "Reads a table as pellorin-play does. skip_lines, columns ('2-', '3,1' or [3, 1]) "
          "and run (a number from 1 or 'all') mean --skip-lines, --columns and --run; "
          "time='rate' takes the rate of the time column (--rate file, see Table.rate), "
          "time=HZ resamples at HZ (--resample HZ). Raises LoadError with the command "
          "line's 'FILE: reason' text, ValueError or TypeError for a bad option (named).");
}

} // namespace pellorin
