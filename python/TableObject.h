#pragma once
// pellorin.read and the table it returns: the table loaded as pellorin-play
// loads it, with the reading options, the time options, the hint and the
// warnings the command line prints.
#include "waveform/ScanBuffer.h"
#include "waveform/Table.h"
#include "waveform/TextRoutines.h"

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>

namespace pellorin {

struct TableObject {
    std::string name; // the path as given, the messages' FILE
    // A file read as written keeps its bytes until something needs the table:
    // its codes are made as they are read (as pellorin-play --dry-run does),
    // without the table's line list; the table and the hint are made of the
    // same bytes on first need. Made with the interpreter held, so once; a
    // conversion in flight holds them too.
    mutable std::shared_ptr<waveform::FileBytes> bytes;
    mutable waveform::LoadedTable loaded;
    mutable std::optional<std::string> loadFailure; // the LoadError text of the bytes
    mutable std::optional<std::string> hint; // "lines 1-2 are a header ...; try --skip-lines 2"
    std::optional<int> rate;                 // the time column's rate, read with time='rate'
    std::string timeWarning;                 // a resampling that copies the recording poorly
    std::optional<pybind11::list> warnings;  // made on first use
};

// The table, made of the bytes read on first need; raises LoadError as
// read() would have.
const waveform::LoadedTable& Loaded(const TableObject& table);

// The codes of a table not made yet, converted as its bytes are read, every
// column on boardRange; none where the whole table is needed.
std::optional<waveform::ScanBuffer> StreamedCodes(const TableObject& table, std::size_t channels,
                                                  int boardRange, std::size_t padScans);

void BindTable(pybind11::module_& m);

} // namespace pellorin
