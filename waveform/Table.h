#pragma once
// The cleaned table (FileRows): rows of text cells, header text above each
// column's first number blanked, columns without any number dropped. Kept as
// a view over the file's lines plus each column's fate, so a table of
// millions of rows is one text buffer and a few small arrays. The user may
// leave out the first lines, keep one run of a table of runs, and choose and
// order the file's columns (ReadChoice).
#include "waveform/FileText.h"
#include "waveform/ReadChoice.h"
#include "waveform/StopToken.h"
#include "waveform/WorkSplit.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace waveform {

class Table {
public:
    // Decides every column's fate (one pass over the rows) and keeps the text.
    // Throws LoadError for a choice the text cannot meet (a run it lacks), and
    // Stopped once stop asks for it (looked at every 65536 lines).
    static Table Clean(std::shared_ptr<const FileText> text, const ReadChoice& choice = {},
                       const StopToken& stop = {});

    std::size_t rowCount() const;                 // R
    std::size_t columnCount() const;              // C, after dropping
    std::size_t cellCount(std::size_t row) const; // after cleaning
    // After cleaning; views into the text or into scratch (FileText::view).
    std::vector<std::string_view> cells(std::size_t row, std::string& scratch) const;
    // The row as the window keeps it: every cell followed by CR LF.
    std::string rowText(std::size_t row) const;
    // The row's line of the file text.
    std::string_view rowView(std::size_t row, std::string& scratch) const {
        return text_->view(rowLines()[row], scratch);
    }

    // Calls f(cellIndex, cell) for the cleaned cells 0 .. limit-1 of a row in
    // order; blanked cells come as empty views, into the text or into
    // scratch, which a caller keeps from row to row so that a packed text's
    // rows cost no allocation each.
    template <class F>
    void forEachCell(std::size_t row, std::size_t limit, std::string& scratch, F&& f) const;

    const FileText& fileText() const { return *text_; }
    const std::shared_ptr<const FileText>& sharedText() const { return text_; }
    const ReadChoice& choice() const { return choice_; }

    // The rows' lines in the file text, row 0 first.
    std::span<const LineSpan> rowLines() const {
        if (ownsRows_) return ownRows_;
        if (!text_) return {};
        return std::span<const LineSpan>(text_->lines()).subspan(firstLine_, rowCount_);
    }
    // The file's line of a row, from 0.
    std::size_t fileLine(std::size_t row) const {
        return rowLine_.empty() ? firstLine_ + row : rowLine_[row];
    }
    // The file's column (from 0) that kept column k reads.
    std::size_t fileColumn(std::size_t k) const;
    // The kept columns' file columns in play order when that is not the
    // file's order (--columns 3,1); empty otherwise.
    const std::vector<std::size_t>& columnOrder() const { return order_; }
    // How many runs the text holds; 0 when no run was asked for.
    std::size_t runCount() const { return runCount_; }
    // Per file column: chosen by the user (every column without a choice).
    bool chosen(std::size_t fileColumn) const {
        return fileColumn < chosen_.size() && chosen_[fileColumn];
    }
    // Cells of the widest row (file columns).
    std::size_t fileColumnCount() const { return firstNumberRow_.size(); }

private:
    std::size_t cellCount(std::string_view line) const; // the row's line's, after cleaning

    std::shared_ptr<const FileText> text_;
    ReadChoice choice_;
    std::size_t rowCount_ = 0;
    bool ownsRows_ = false;            // every run: the rows are ownRows_
    std::vector<LineSpan> ownRows_;    // the rows of every run, when chosen
    std::vector<std::size_t> rowLine_; // their lines; empty for a block of lines
    std::size_t firstLine_ = 0;
    std::size_t runCount_ = 0;
    // Per file column: the row of its first number, or kDropped (also when
    // not chosen).
    std::vector<std::size_t> firstNumberRow_;
    std::vector<bool> chosen_;
    // keptBefore_[k]: how many of the file columns 0 .. k-1 are kept.
    std::vector<std::size_t> keptBefore_;
    std::vector<std::size_t> order_;
    std::size_t columnCount_ = 0;

public:
    static constexpr std::size_t kDropped = static_cast<std::size_t>(-1);
    const std::vector<std::size_t>& firstNumberRows() const { return firstNumberRow_; }
};

namespace detail {
// Cell `col` of a tab-separated line; false when the line has fewer cells.
inline bool CellAt(std::string_view line, std::size_t col, std::string_view& cell) {
    std::size_t pos = 0;
    for (; col > 0; --col) {
        const std::size_t tab = line.find('\t', pos);
        if (tab == std::string_view::npos) return false;
        pos = tab + 1;
    }
    const std::size_t tab = line.find('\t', pos);
    cell = line.substr(pos, tab == std::string_view::npos ? line.npos : tab - pos);
    return true;
}
} // namespace detail

template <class F>
void Table::forEachCell(std::size_t row, std::size_t limit, std::string& scratch, F&& f) const {
    const std::string_view line = rowView(row, scratch);
    if (!order_.empty()) {
        const std::size_t n = std::min(limit, cellCount(line));
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t col = order_[k];
            std::string_view cell;
            if (!detail::CellAt(line, col, cell) || row < firstNumberRow_[col]) cell = {};
            f(k, cell);
        }
        return;
    }
    std::size_t kept = 0;
    std::size_t col = 0;
    std::size_t pos = 0;
    while (kept < limit) {
        std::size_t tab = line.find('\t', pos);
        const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
        const std::size_t first = col < firstNumberRow_.size() ? firstNumberRow_[col] : kDropped;
        if (first != kDropped) {
            f(kept, row < first ? std::string_view() : line.substr(pos, end - pos));
            ++kept;
        }
        if (tab == std::string_view::npos) break;
        pos = tab + 1;
        ++col;
    }
}

// "wave.tsv - 1000 Rows, 2 Cols": file name without directory, rows, cells of
// the first row after cleaning.
std::string Summary(std::string_view path, const Table& table);
std::string SummaryLine(std::string_view path, std::size_t rows, std::size_t firstRowCells);

struct LoadedTable {
    std::shared_ptr<const Table> table;
    std::string summary;
};

// The whole load. onLines, when given, receives the file text right after it
// is cut into lines (the window shows it). Throws LoadError, or Stopped within
// a fraction of a second of stop asking for it.
LoadedTable
LoadTable(const std::string& path,
          const std::function<void(const std::shared_ptr<const FileText>&)>& onLines = {},
          const ReadChoice& choice = {}, const StopToken& stop = {}, const WorkSplit& split = {});

// The same load for a text already read (standard input); the summary names it `name`.
LoadedTable LoadTableText(std::string text, std::string_view name, const ReadChoice& choice = {},
                          const StopToken& stop = {});

} // namespace waveform
