/*
 * Builds a Table over a file's lines by choosing which lines are rows and which columns are kept,
 * without copying cells. Clean first narrows the rows to those after skipLines, and optionally to
 * one run of number-holding lines or to all runs. It then finds the widest row, marks the chosen
 * columns, and scans the rows once to find each chosen column's first number; columns that never
 * show one are dropped. Kept columns are then indexed by keptBefore_, a prefix count, or by order_
 * when the choice is out of file order or repeats a column, and the accessors below map play
 * columns to file columns through whichever is set.
 */
#include "waveform/Table.h"

#include "waveform/ByteScan.h"
#include "waveform/LoadError.h"
#include "waveform/NumberText.h"

#include <algorithm>

namespace waveform {

namespace {

// The columns that have not shown a number yet, with the highest of them,
// so that rows need only be walked as far as that column.
class OpenColumns {
public:
    OpenColumns(std::vector<std::size_t>& firstNumberRow, const std::vector<bool>& chosen)
        : first_(firstNumberRow), open_(chosen) {
        // Every column starts dropped; settle overwrites that with a row, so a column never
        // settled stays kDropped.
        first_.assign(chosen.size(), Table::kDropped);
        count_ = static_cast<std::size_t>(std::count(open_.begin(), open_.end(), true));
        // highest_ starts one past the end and lowerHighest walks it down to the highest open
        // column; with none open it stays there, and any() stops the caller.
        highest_ = open_.size();
        lowerHighest();
    }

    bool any() const { return count_ > 0; }
    std::size_t highest() const { return highest_; }
    bool isOpen(std::size_t col) const { return open_[col]; }

    // Call only for an open column, once: count_ is decremented on each call.
    void settle(std::size_t col, std::size_t row) {
        first_[col] = row;
        open_[col] = false;
        --count_;
        lowerHighest();
    }

private:
    void lowerHighest() {
        while (count_ > 0 && (highest_ == open_.size() || !open_[highest_]))
            --highest_;
    }

    std::vector<std::size_t>& first_;
    std::vector<bool> open_;
    std::size_t count_ = 0;
    std::size_t highest_ = 0;
};

bool IsNumber(std::string_view cell) {
    // A cell is a number only when ValFloat reports no error position; an empty cell never is.
    return !cell.empty() && ValFloat(cell).errorPos == 0;
}

bool LineHoldsNumber(std::string_view line) {
    std::size_t pos = 0;
    while (true) {
        const std::size_t tab = line.find('\t', pos);
        if (IsNumber(line.substr(pos, tab == std::string_view::npos ? line.npos : tab - pos)))
            return true;
        if (tab == std::string_view::npos) return false;
        pos = tab + 1;
    }
}

// A stop is looked for once in this many lines.
constexpr std::size_t kStopCheckLines = std::size_t{1} << 16;

bool StopDue(std::size_t line, const StopToken& stop) {
    return line % kStopCheckLines == 0 && stop.stopRequested();
}

// The blocks of lines [begin, end) of lines that hold a number, from `from` on.
std::vector<LineSpan> FindRuns(const FileText& file, std::size_t from, const StopToken& stop) {
    std::vector<LineSpan> runs;
    bool inRun = false;
    std::string scratch;
    for (std::size_t i = from; i < file.lineCount(); ++i) {
        if (StopDue(i, stop)) throw Stopped();
        const bool number = LineHoldsNumber(file.line(i, scratch));
        if (number && !inRun) runs.push_back({i, i + 1});
        if (number) runs.back().end = i + 1;
        inRun = number;
    }
    return runs;
}

std::string RunsText(std::size_t n) {
    return n == 1 ? "1 run" : std::to_string(n) + " runs";
}

} // namespace

Table Table::Clean(std::shared_ptr<const FileText> text, const ReadChoice& choice,
                   const StopToken& stop) {
    Table table;
    table.text_ = std::move(text);
    table.choice_ = choice;
    const FileText& file = *table.text_;
    const std::span<const LineSpan> lines(file.lines());

    // skipLines past the end gives an empty table, not an error.
    table.firstLine_ = std::min(choice.skipLines, file.lineCount());
    table.rowCount_ = lines.size() - table.firstLine_;
    // run 0 keeps every line after the skipped ones. kAllRuns joins every run into rows the table
    // owns, with rowLine_ holding each row's file line. Any other value picks that run, counted
    // from 1.
    if (choice.run != 0) {
        const std::vector<LineSpan> runs = FindRuns(file, table.firstLine_, stop);
        table.runCount_ = runs.size();
        if (choice.run == ReadChoice::kAllRuns) {
            for (const LineSpan& run : runs)
                for (std::size_t i = run.begin; i < run.end; ++i) {
                    table.ownRows_.push_back(lines[i]);
                    table.rowLine_.push_back(i);
                }
            table.ownsRows_ = true;
            table.rowCount_ = table.ownRows_.size();
        } else if (choice.run > runs.size()) {
            // Example: run 3 on a file of 2 runs throws "holds 2 runs, so there is no run 3".
            throw LoadError("holds " + RunsText(runs.size()) + ", so there is no run " +
                            std::to_string(choice.run));
        } else {
            const LineSpan run = runs[choice.run - 1];
            table.firstLine_ = run.begin;
            table.rowCount_ = run.end - run.begin;
        }
    }

    // The widest of the rows; the whole file's is known already.
    std::size_t width = file.maxCells();
    const std::span<const LineSpan> rows = table.rowLines();
    std::string scratch;
    // The file's maxCells holds only when the rows are all its lines; otherwise each row is
    // counted, e.g. a row with two tabs has three cells.
    if (rows.size() != lines.size()) {
        width = 0;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (StopDue(row, stop)) throw Stopped();
            width = std::max(width, detail::CountByte(file.view(rows[row], scratch), '\t') + 1);
        }
    }

    // The chosen columns in play order; beyond the widest row there is nothing to choose.
    table.chosen_.assign(width, choice.columns.empty());
    std::vector<std::size_t> order;
    for (const ColumnSpan& span : choice.columns) {
        const std::size_t last = std::min(span.last, width == 0 ? 0 : width - 1);
        for (std::size_t col = span.first; col <= last && col < width; ++col) {
            table.chosen_[col] = true;
            order.push_back(col);
        }
    }

    // Each column's fate depends on its own cells only: a column settles at
    // its first number, cells above it are blanked on reading, and a column
    // that never settles is dropped. Rows after the last settling are not read.
    OpenColumns open(table.firstNumberRow_, table.chosen_);
    // Stops once every chosen column has settled, so often only the first rows are read.
    for (std::size_t row = 0; row < rows.size() && open.any(); ++row) {
        if (StopDue(row, stop)) throw Stopped();
        const std::string_view line = file.view(rows[row], scratch);
        std::size_t pos = 0;
        // Cells past the highest open column are never split off.
        for (std::size_t col = 0; col <= open.highest(); ++col) {
            const std::size_t tab = line.find('\t', pos);
            const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
            if (open.isOpen(col) && IsNumber(line.substr(pos, end - pos))) {
                open.settle(col, row);
                if (!open.any()) break;
            }
            if (tab == std::string_view::npos) break;
            pos = tab + 1;
        }
    }

    // keptBefore_[c] counts the kept columns before file column c; e.g. width 3 with column 1
    // dropped gives [0,1,1,2] and two columns.
    table.keptBefore_.assign(width + 1, 0);
    for (std::size_t col = 0; col < width; ++col)
        table.keptBefore_[col + 1] =
            table.keptBefore_[col] + (table.firstNumberRow_[col] != kDropped ? 1 : 0);
    table.columnCount_ = table.keptBefore_.back();

    // A choice in another order than the file's, or naming a column twice,
    // is read cell by cell.
    std::erase_if(order, [&](std::size_t col) { return table.firstNumberRow_[col] == kDropped; });
    // Sorted with no two equal means strictly rising, which keptBefore_ can map; anything else
    // keeps order_ to map each play column directly. An empty choice leaves order empty, hence
    // sorted.
    if (!std::is_sorted(order.begin(), order.end()) ||
        std::adjacent_find(order.begin(), order.end()) != order.end()) {
        table.order_ = std::move(order);
        table.columnCount_ = table.order_.size();
    }
    return table;
}

std::size_t Table::rowCount() const {
    return rowCount_;
}

std::size_t Table::columnCount() const {
    return columnCount_;
}

std::size_t Table::fileColumn(std::size_t k) const {
    if (!order_.empty()) return order_[k];
    // upper_bound finds the first index whose prefix count exceeds k; e.g. with [0,1,1,2], k 1
    // lands on index 3, so file column 2.
    const auto it = std::upper_bound(keptBefore_.begin(), keptBefore_.end(), k);
    return static_cast<std::size_t>(it - keptBefore_.begin()) - 1;
}

std::size_t Table::cellCount(std::size_t row) const {
    std::string scratch;
    return cellCount(rowView(row, scratch));
}

std::size_t Table::cellCount(std::string_view line) const {
    const std::size_t raw = detail::CountByte(line, '\t') + 1;
    // Counts the kept columns among the row's first raw file columns, clamped at the table's
    // width.
    if (order_.empty()) return keptBefore_[std::min(raw, keptBefore_.size() - 1)];
    std::size_t n = 0;
    // The count runs to the last play column whose file column the row reaches; e.g. order [2,0]
    // on a two-cell row gives 2, since play column 1 is file column 0.
    for (std::size_t k = 0; k < order_.size(); ++k)
        if (order_[k] < raw) n = k + 1;
    return n;
}

std::vector<std::string_view> Table::cells(std::size_t row, std::string& scratch) const {
    std::vector<std::string_view> out;
    forEachCell(row, columnCount_, scratch,
                [&](std::size_t, std::string_view cell) { out.push_back(cell); });
    return out;
}

std::string Table::rowText(std::size_t row) const {
    std::string out;
    std::string scratch;
    forEachCell(row, columnCount_, scratch, [&](std::size_t, std::string_view cell) {
        out += cell;
        // Every cell, the last one included, is followed by a CR LF pair.
        out += "\r\n";
    });
    return out;
}

} // namespace waveform
