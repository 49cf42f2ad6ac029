#include "waveform/Table.h"

#include "waveform/ByteScan.h"
#include "waveform/NumberText.h"

namespace waveform {

namespace {

// The columns that have not shown a number yet, with the highest of them,
// so that rows need only be walked as far as that column.
class OpenColumns {
public:
    OpenColumns(std::vector<std::size_t>& firstNumberRow, std::size_t columns)
        : first_(firstNumberRow), open_(columns), highest_(columns ? columns - 1 : 0) {
        first_.assign(columns, Table::kDropped);
    }

    bool any() const { return open_ > 0; }
    std::size_t highest() const { return highest_; }
    bool isOpen(std::size_t col) const { return first_[col] == Table::kDropped; }

    void settle(std::size_t col, std::size_t row) {
        first_[col] = row;
        --open_;
        while (open_ > 0 && first_[highest_] != Table::kDropped)
            --highest_;
    }

private:
    std::vector<std::size_t>& first_;
    std::size_t open_;
    std::size_t highest_;
};

bool IsNumber(std::string_view cell) {
    return !cell.empty() && ValFloat(cell).errorPos == 0;
}

} // namespace

Table Table::Clean(std::shared_ptr<const FileText> text) {
    Table table;
    table.text_ = std::move(text);
    const FileText& file = *table.text_;
    OpenColumns open(table.firstNumberRow_, file.maxCells());

    // Each column's fate depends on its own cells only: a column settles at
    // its first number, cells above it are blanked on reading, and a column
    // that never settles is dropped. Rows after the last settling are not read.
    for (std::size_t row = 0; row < file.lineCount() && open.any(); ++row) {
        const std::string_view line = file.line(row);
        std::size_t pos = 0;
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

    table.keptBefore_.assign(table.firstNumberRow_.size() + 1, 0);
    for (std::size_t col = 0; col < table.firstNumberRow_.size(); ++col)
        table.keptBefore_[col + 1] =
            table.keptBefore_[col] + (table.firstNumberRow_[col] != kDropped ? 1 : 0);
    table.columnCount_ = table.keptBefore_.back();
    return table;
}

std::size_t Table::rowCount() const {
    return text_ ? text_->lineCount() : 0;
}

std::size_t Table::columnCount() const {
    return columnCount_;
}

std::size_t Table::rawCellCount(std::size_t row) const {
    return detail::CountByte(text_->line(row), '\t') + 1;
}

std::size_t Table::cellCount(std::size_t row) const {
    return keptBefore_[rawCellCount(row)];
}

std::vector<std::string_view> Table::cells(std::size_t row) const {
    std::vector<std::string_view> out;
    out.reserve(cellCount(row));
    forEachCell(row, columnCount_,
                [&](std::size_t, std::string_view cell) { out.push_back(cell); });
    return out;
}

std::string Table::rowText(std::size_t row) const {
    std::string out;
    forEachCell(row, columnCount_, [&](std::size_t, std::string_view cell) {
        out += cell;
        out += "\r\n";
    });
    return out;
}

} // namespace waveform
