#pragma once
// pellorin.read and the table it returns: the file read through the
// pipeline's session as pellorin-play reads it, with the reading options, the
// time options, the hint and the warnings the command line prints.
#include "pipeline/Session.h"
#include "waveform/ConversionSettings.h"
#include "waveform/Table.h"
#include "waveform/TextRoutines.h"

#include <pybind11/pybind11.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pellorin {

struct TableObject {
    std::string name;                       // the path as given, the messages' FILE
    std::optional<int> rate;                // the time column's rate, read with time='rate'
    std::string timeWarning;                // a resampling that copies the recording poorly
    std::optional<pybind11::list> warnings; // made on first use, with the interpreter held

    // The session and what it made, used with the interpreter released by
    // one thread at a time. A file read as written keeps its bytes until
    // something needs the table: its codes are converted as the bytes are
    // read (as pellorin-play --dry-run does), without the table's line list;
    // the table and its hint are made of the same bytes on first need.
    struct State {
        std::mutex lock;
        pipeline::Session session;
        std::shared_ptr<waveform::FileBytes> bytes; // until the table is made
        waveform::LoadedTable loaded;               // the table, once made
        std::optional<std::string> loadFailure;     // the LoadError text of the bytes
        std::optional<std::string> hint; // "lines 1-2 are a header ...; try --skip-lines 2"
    };
    std::unique_ptr<State> state = std::make_unique<State>();
};

// The table, made of the bytes read on first need; raises LoadError as
// read() would have.
const waveform::LoadedTable& Loaded(const TableObject& table);

// The table's conversion through its session for channels and boardRange,
// each column on columnRanges (empty: on boardRange); converted as the bytes
// are read where the table is not made. Raises LoadError for a file that
// holds no table or no column, ConversionError for a cell that is no number.
// `meanwhile` runs with the interpreter held while the codes are made.
std::shared_ptr<const pipeline::Conversion>
TableConversion(const TableObject& table, const waveform::ConversionSettings& settings,
                const std::function<void()>& meanwhile = {});

void BindTable(pybind11::module_& m);

} // namespace pellorin
