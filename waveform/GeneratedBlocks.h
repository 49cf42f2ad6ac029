#pragma once
// How a generated table's rows are cut for the work, shared by its text and
// its codes: both walk the rows in blocks of the same size from row 0, each
// block channel by channel, so a formula's failure is the same sample in both.
#include <cstddef>

namespace waveform::detail {

inline constexpr std::size_t kGeneratedBlockRows = 4096;
// Rows between two looks at the stop token.
inline constexpr std::size_t kGeneratedStopRows = 65536;
// A channel whose samples repeat within this many rows is worked out once over
// its period and copied from there.
inline constexpr std::size_t kMaxCopiedPeriodRows = 65536;
// Whether a channel repeating every `period` rows (0: never) has its period
// copied in a table of `rows` rows.
inline bool CopiesPeriod(std::size_t period, std::size_t rows) {
    return period > 0 && period <= kMaxCopiedPeriodRows && period < rows;
}
// Fewer rows are made on the calling thread alone.
inline constexpr std::size_t kGeneratedOneThreadRows = 2 * kGeneratedStopRows;

} // namespace waveform::detail
