#pragma once
// pellorin.read and the table it returns: the table loaded as pellorin-play
// loads it, with the reading options, the time options, the hint and the
// warnings the command line prints.
#include "waveform/Table.h"

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

namespace pellorin {

struct TableObject {
    waveform::LoadedTable loaded;
    std::string name;                       // the path as given, the messages' FILE
    std::optional<std::string> hint;        // "lines 1-2 are a header ...; try --skip-lines 2"
    std::optional<int> rate;                // the time column's rate, read with time='rate'
    std::string timeWarning;                // a resampling that copies the recording poorly
    std::optional<pybind11::list> warnings; // made on first use
};

void BindTable(pybind11::module_& m);

} // namespace pellorin
