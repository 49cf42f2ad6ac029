#pragma once
// What the user chose about reading a table: lines left out, the file's
// columns played and their order, and which run of a table of runs.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace waveform {

// File columns counted from 0; `last` kOpenEnd runs to the widest line's end.
struct ColumnSpan {
    static constexpr std::size_t kOpenEnd = static_cast<std::size_t>(-1);
    std::size_t first = 0;
    std::size_t last = 0;
    bool operator==(const ColumnSpan&) const = default;
};

struct ReadChoice {
    static constexpr std::size_t kAllRuns = static_cast<std::size_t>(-1);

    std::size_t skipLines = 0;       // the first lines of the file are no rows
    std::vector<ColumnSpan> columns; // in play order; empty: every column
    // 0: every line is a row. K: only the K-th run (from 1), kAllRuns: every
    // run one after the other; a run is a block of lines that hold a number,
    // and the lines between runs are left out.
    std::size_t run = 0;

    bool isDefault() const { return skipLines == 0 && columns.empty() && run == 0; }
    bool operator==(const ReadChoice&) const = default;
};

// Parses "2,3", "2-", "3,1", "1-3,5" (columns as the file numbers them, from
// 1); nullopt with `error` set for anything else.
std::optional<std::vector<ColumnSpan>> ParseColumnList(std::string_view text, std::string& error);

// "2,3", "2-", the form ParseColumnList reads.
std::string ColumnListText(const std::vector<ColumnSpan>& columns);

// The columns without the file column `col` (empty `columns`: every column);
// unchanged when `col` is the only one left.
std::vector<ColumnSpan> ColumnsWithout(const std::vector<ColumnSpan>& columns, std::size_t col);
// The columns with `col` put back before the first chosen column to its
// right; empty again when that makes them every column in the file's order.
std::vector<ColumnSpan> ColumnsWith(const std::vector<ColumnSpan>& columns, std::size_t col);

} // namespace waveform
