#pragma once
// The cleaned table (FileRows): rows of text cells, header text above each
// column's first number blanked, columns without any number dropped. Kept as
// a view over the file's lines plus each column's fate, so a table of
// millions of rows is one text buffer and a few small arrays.
#include "FileText.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace waveform {

class Table {
public:
    // Decides every column's fate (one pass over the rows) and keeps the text.
    static Table Clean(std::shared_ptr<const FileText> text);

    std::size_t rowCount() const;                               // R
    std::size_t columnCount() const;                            // C, after dropping
    std::size_t cellCount(std::size_t row) const;               // after cleaning
    std::vector<std::string_view> cells(std::size_t row) const; // after cleaning
    // The row as the window keeps it: every cell followed by CR LF.
    std::string rowText(std::size_t row) const;

    // Calls f(cellIndex, cell) for the cleaned cells 0 .. limit-1 of a row in
    // order; blanked cells come as empty views. The builder's hot path.
    template <class F> void forEachCell(std::size_t row, std::size_t limit, F&& f) const;

    const FileText& fileText() const { return *text_; }
    const std::shared_ptr<const FileText>& sharedText() const { return text_; }

private:
    std::size_t rawCellCount(std::size_t row) const; // before cleaning

    std::shared_ptr<const FileText> text_;
    // Per original column: the row of its first number, or kDropped.
    std::vector<std::size_t> firstNumberRow_;
    // keptBefore_[k]: how many of the original columns 0 .. k-1 are kept.
    std::vector<std::size_t> keptBefore_;
    std::size_t columnCount_ = 0;

public:
    static constexpr std::size_t kDropped = static_cast<std::size_t>(-1);
    const std::vector<std::size_t>& firstNumberRows() const { return firstNumberRow_; }
};

template <class F> void Table::forEachCell(std::size_t row, std::size_t limit, F&& f) const {
    const std::string_view line = text_->line(row);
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

struct LoadedTable {
    std::shared_ptr<const Table> table;
    std::string summary;
};

// The whole load. onLines, when given, receives the file text right after it
// is cut into lines (the window shows it). Throws LoadError.
LoadedTable
LoadTable(const std::string& path,
          const std::function<void(const std::shared_ptr<const FileText>&)>& onLines = {});

// The same load for a text already read (standard input); the summary names it `name`.
LoadedTable LoadTableText(std::string text, std::string_view name);

} // namespace waveform
