/*
 * Exposes pellorin.read and the Table class to Python through pybind11. read turns its keyword
 * options into command-line arguments and parses them. It then either loads the file through the
 * session at once or, for a file read as it stands, only keeps its bytes. Loaded and MakeTable
 * build the table from those bytes on first need, under the state's mutex. TableConversion runs
 * the session's conversion on another thread that holds the same mutex. Long file and conversion
 * work runs with the GIL released, and a load failure is stored and raised again as LoadError on
 * every later access.
 */
#include "python/TableObject.h"

#include "cli/PipelineOptions.h"
#include "python/Errors.h"
#include "python/OptionArgs.h"
#include "waveform/ConversionSettings.h"
#include "waveform/NumberText.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdio>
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
                // A comma goes only between items. An empty list still passes --columns with an
                // empty text.
                text += (text.empty() ? "" : ",") + std::to_string(column.cast<long long>());
            }
        } else {
            throw py::type_error("columns: a text such as '2-' or '3,1', or a list of file "
                                 "columns counted from 1");
        }
        args.insert(args.end(), {"--columns", text});
    }
    // Python's bool is a subclass of int, so run=True is refused rather than read as run 1. A str
    // such as 'all' is passed through unchecked.
    if (!run.is_none()) {
        if (py::isinstance<py::str>(run))
            args.insert(args.end(), {"--run", run.cast<std::string>()});
        else if (py::isinstance<py::int_>(run) && !py::isinstance<py::bool_>(run))
            args.insert(args.end(), {"--run", std::to_string(run.cast<long long>())});
        else
            throw py::type_error("run: 'all' or the number of a run from 1");
    }
    if (!time.is_none()) {
        // Only the exact text 'rate' is accepted. Any other str, and True, raise TypeError.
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

std::optional<std::string> HintText(const std::optional<waveform::ReadingHint>& hint) {
    if (!hint) return std::nullopt;
    return hint->why + "; try " + hint->options;
}

// What the table's own load keeps: the table and its hint. Its warnings are
// made on their own (Table.warnings), not with every conversion; nothing here
// draws the conversion's envelope (plot draws the table).
pipeline::LoadNeeds TableNeeds() {
    pipeline::LoadNeeds needs;
    needs.warnings = false;
    needs.envelope = false;
    return needs;
}

// Options are parsed before the file is touched, so a bad option raises before any file access. A
// file read as it stands only has its bytes read here. Otherwise the session loads the file now
// and stores the table, summary and hint.
TableObject Read(const std::string& path, std::size_t skipLines, const py::object& columns,
                 const py::object& run, const py::object& time) {
    const cli::Options options = ParseOptions(path, ReadArgs(skipLines, columns, run, time));
    TableObject table;
    table.name = cli::TableName(options);
    TableObject::State& state = *table.state;
    state.session.setReading(cli::ReadingOf(options));
    state.session.setSettings(cli::SettingsOf(options));
    pipeline::LoadNeeds needs = TableNeeds();
    // Only the time column's name is taken from the command line's needs. Warnings and envelope
    // stay off as TableNeeds sets them.
    needs.timeName = cli::LoadNeedsOf(options).timeName;
    try {
        const py::gil_scoped_release unlocked;
        if (state.session.reading().asItStands()) {
            state.bytes = std::make_shared<waveform::FileBytes>(waveform::ReadFileBytes(path));
        } else {
            state.session.loadFile(path, needs, {});
            state.loaded = {state.session.table(), state.session.loaded().summary};
            state.hint = HintText(state.session.loaded().hint);
        }
    } catch (const waveform::LoadError& e) {
        // The catch runs after unwinding has destroyed the gil_scoped_release, so the Python
        // exception is raised with the GIL held. The text takes the command line's "FILE: reason"
        // form.
        RaiseLoadError(table.name + ": " + e.what());
    }
    const pipeline::Loaded& loaded = state.session.loaded();
    // A time option the load refused is raised as LoadError even though reading succeeded.
    if (!loaded.time.refused.empty()) RaiseLoadError(table.name + ": " + loaded.time.refused);
    table.timeWarning = loaded.time.warning;
    // rate stays None unless the rate was taken from the file's time column.
    if (options.rateFromFile) table.rate = state.session.settings().rateHz;
    return table;
}

// Makes the table of the bytes read, with the state locked.
void MakeTable(const TableObject& table, TableObject::State& state) {
    // Does nothing once the table exists or a failure is recorded. A failing load is therefore
    // tried once, and every later call reports the same text.
    if (state.loaded.table || state.loadFailure) return;
    try {
        // Handed over whole, the bytes' text becomes the table's without a copy.
        state.session.loadBytes(std::move(state.bytes), table.name, TableNeeds(), {});
        state.loaded = {state.session.table(), state.session.loaded().summary};
        state.hint = HintText(state.session.loaded().hint);
    } catch (const waveform::LoadError& e) {
        // The failure is stored, not raised, because this runs with the lock held and the GIL
        // released. Loaded raises it after reacquiring the GIL.
        state.loadFailure = table.name + ": " + e.what();
    }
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

// Computed once and cached in table.warnings. The conversion uses default settings for the table's
// column count, so settings passed to later conversions do not change the result. The time warning
// comes first.
py::list Warnings(TableObject& table, const py::object& type) {
    if (table.warnings) return *table.warnings;
    // Loaded raises LoadError here if the table cannot be made, before any warning is built.
    std::shared_ptr<const waveform::Table> t = Loaded(table).table;
    std::vector<std::string> texts;
    if (!table.timeWarning.empty()) texts.push_back(table.timeWarning);
    {
        const py::gil_scoped_release unlocked;
        const pipeline::Settings defaults;
        pipeline::ConversionNeeds needs;
        needs.nameFailure = true;
        const pipeline::Conversion conversion =
            pipeline::Convert(t, defaults.conversionFor(t->columnCount()), needs, {});
        texts.insert(texts.end(), conversion.warnings.begin(), conversion.warnings.end());
    }
    py::list warnings;
    for (const std::string& text : texts)
        warnings.append(Warning(type, text));
    table.warnings = warnings;
    return warnings;
}

// The array is allocated with the GIL held and filled with it released. Cell (row 2, column 1) of
// a 3-column table goes to out[7]. Parsing stops at the first cell that is not a number.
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
        std::string scratch;
        for (std::size_t row = 0; row < rows && !failure; ++row) {
            t.forEachCell(row, columns, scratch, [&](std::size_t k, std::string_view cell) {
                // Empty cells keep their NaN. Once a failure is set, the rest of the row is
                // skipped and the outer loop ends.
                if (cell.empty() || failure) return;
                double v = 0;
                if (waveform::CellToDouble(cell, v)) {
                    out[row * columns + k] = v;
                    return;
                }
                failure.emplace("'" + std::string(cell) + "' is not a valid floating point value");
                // The place is given 1-based in file terms, so skipped lines and dropped columns
                // still point at the file's own line and column.
                failure->line = t.fileLine(row) + 1;
                failure->column = t.fileColumn(k) + 1;
                failure->cell = std::string(cell);
            });
        }
    }
    // Raised only after the GIL is reacquired at the end of the block above.
    if (failure) RaiseConversionError(*failure, table.name);
    return volts;
}

} // namespace

// The GIL is released before waiting on the lock, so other Python threads can run while a slow
// table load holds it. The returned reference points into state and lives as long as the
// TableObject.
const waveform::LoadedTable& Loaded(const TableObject& table) {
    TableObject::State& state = *table.state;
    {
        const py::gil_scoped_release unlocked;
        const std::lock_guard held(state.lock);
        MakeTable(table, state);
    }
    if (state.loadFailure) RaiseLoadError(*state.loadFailure);
    return state.loaded;
}

// The task captures by reference. The future from std::async waits for the task in its destructor,
// so those references stay valid even if meanwhile throws.
std::shared_ptr<const pipeline::Conversion>
TableConversion(const TableObject& table, const waveform::ConversionSettings& settings,
                const std::function<void()>& meanwhile) {
    TableObject::State& state = *table.state;
    struct Converted {
        std::shared_ptr<const pipeline::Conversion> conversion;
        std::string failure; // a LoadError's text
    };
    auto pending = std::async(std::launch::async, [&]() -> Converted {
        const std::lock_guard held(state.lock);
        pipeline::Settings wanted = state.session.settings();
        wanted.conversion = settings;
        state.session.setSettings(wanted);
        // The full table is made only when per-column ranges are given. Otherwise the codes may
        // stream straight from the bytes.
        if (!settings.columnRanges.empty()) MakeTable(table, state);
        if (state.loadFailure) return {nullptr, *state.loadFailure};
        // A file read as written streams into codes; the session keeps them
        // for the next call with the same settings.
        if (!state.loaded.table && !state.session.conversion({})) {
            pipeline::LoadNeeds needs;
            needs.table = false;
            needs.warnings = false;
            needs.envelope = false;
            needs.hint = false;
            try {
                state.session.loadBytes(state.bytes, table.name, needs, {});
            } catch (const waveform::LoadError& e) {
                state.loadFailure = table.name + ": " + e.what();
                return {nullptr, *state.loadFailure};
            }
        }
        // Without a numeric column every scan would be the zero-volt code.
        const auto& loaded = state.session.table();
        // In the streamed case the session has no table, so this check applies only once the table
        // has been made.
        if (loaded && loaded->columnCount() == 0)
            return {nullptr, table.name + ": no column holds a number"};
        return {state.session.conversion({}), {}};
    });
    // meanwhile runs on the calling thread with the GIL held, while the task converts.
    if (meanwhile) meanwhile();
    Converted converted;
    {
        const py::gil_scoped_release unlocked;
        // The GIL is released while waiting, so the task never blocks on Python.
        converted = pending.get();
    }
    if (!converted.failure.empty()) RaiseLoadError(converted.failure);
    std::shared_ptr<const pipeline::Conversion> conversion = std::move(converted.conversion);
    // A conversion without codes carries its exception. It is rethrown here so it can be raised as
    // the Python ConversionError.
    if (!conversion->codes) {
        try {
            std::rethrow_exception(conversion->failure);
        } catch (const waveform::ConversionError& e) {
            RaiseConversionError(e, table.name);
        }
    }
    return conversion;
}

// The Warning namedtuple is made once and captured by the warnings property, so every Warning item
// shares that type.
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
                // Called for its effect: it makes the table, which sets the hint, or raises
                // LoadError.
                Loaded(t);
                return t.state->hint;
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

    // Every option defaults to None or 0, and ReadArgs then adds no argument for it.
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
