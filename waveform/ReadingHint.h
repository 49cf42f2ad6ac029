#pragma once
// The options that make a recording play as recorded: its header lines left
// out, its time columns not played, its runs without the text between them.
#include "waveform/Advice.h"
#include "waveform/ReadChoice.h"
#include "waveform/Table.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace waveform {

struct ReadingHint {
    std::string why;     // "lines 1-2 are a header and column 1 is time"
    ReadChoice choice;   // what the options choose
    std::string options; // "--skip-lines 2 --columns 2-"
};

// Tables of more text than this get no hint: recordings are small, and a
// hint may load the file again.
inline constexpr std::size_t kHintedBytes = std::size_t{64} << 20;

// Looks at a table loaded without any choice. `load` loads the same file
// again with a choice (and may throw LoadError). A hint is given only when
// its choice plays every column it keeps on every row, each cell a number.
// The advice in `why` names pellorin-play's options or the window's Reading….
std::optional<ReadingHint>
FindReadingHint(const Table& table, const std::function<LoadedTable(const ReadChoice&)>& load,
                Advice advice = Advice::Options);

// "--skip-lines 2 --columns 2- --run all"
std::string ChoiceOptions(const ReadChoice& choice);

} // namespace waveform
