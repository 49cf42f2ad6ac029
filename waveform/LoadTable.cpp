/*
 * Loads a table from a file or from text already in memory and pairs it with a one-line summary.
 * LoadTable reads the text first, skipping choice.skipLines, and hands it to onLines before
 * Table::Clean runs, so a caller can use the raw lines while cleaning goes on. The summary uses
 * the last part of the path and counts the rows and the first row's cells.
 */
#include "waveform/LoadError.h"
#include "waveform/Table.h"

namespace waveform {

std::string SummaryLine(std::string_view path, std::size_t rows, std::size_t firstRowCells) {
    const std::size_t slash = path.find_last_of('/');
    // For "/data/run.tsv", 120 rows and 4 cells this gives "run.tsv - 120 Rows, 4 Cols"; a path
    // without '/' is used whole.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return std::string(name) + " - " + std::to_string(rows) + " Rows, " +
           std::to_string(firstRowCells) + " Cols";
}

std::string Summary(std::string_view path, const Table& table) {
    // An empty table reports 0 Cols rather than asking for row 0's cells.
    return SummaryLine(path, table.rowCount(), table.rowCount() > 0 ? table.cellCount(0) : 0);
}

LoadedTable LoadTable(const std::string& path,
                      const std::function<void(const std::shared_ptr<const FileText>&)>& onLines,
                      const ReadChoice& choice, const StopToken& stop, const WorkSplit& split) {
    std::shared_ptr<const FileText> text = ReadFileText(path, choice.skipLines, stop, split);
    if (onLines) onLines(text);
    auto table = std::make_shared<const Table>(Table::Clean(std::move(text), choice, stop));
    std::string summary = Summary(path, *table);
    return LoadedTable{std::move(table), std::move(summary)};
}

LoadedTable LoadTableText(std::string text, std::string_view name, const ReadChoice& choice,
                          const StopToken& stop) {
    auto table = std::make_shared<const Table>(
        Table::Clean(MakeFileText(std::move(text), choice.skipLines, stop), choice, stop));
    std::string summary = Summary(name, *table);
    return LoadedTable{std::move(table), std::move(summary)};
}

} // namespace waveform
