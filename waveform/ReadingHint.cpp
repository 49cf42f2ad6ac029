/*
 * Proposes a ReadChoice that makes a table play. It finds where the data starts, whether lines
 * without numbers split the rows into runs or lie outside a single block, and which columns are
 * time. Each candidate is loaded again through the caller's load callback. A hint is returned only
 * when the final choice differs from the default and every cell of its table converts as Play
 * converts it. Any LoadError on the way drops the hint, and the options text and joined reasons
 * are built only after that final check.
 */
#include "waveform/ReadingHint.h"

#include "waveform/HeaderLines.h"
#include "waveform/LoadError.h"
#include "waveform/NumberText.h"
#include "waveform/TimeAxis.h"

#include <algorithm>

namespace waveform {

namespace {

constexpr std::size_t kLinesLooked = 1000;

// Any cell a number, as the loader tests it.
bool HoldsNumber(std::string_view line) {
    std::size_t pos = 0;
    while (true) {
        const std::size_t tab = line.find('\t', pos);
        const std::string_view cell =
            line.substr(pos, tab == std::string_view::npos ? line.npos : tab - pos);
        // Cells are split on tabs only, whatever rule the table reads with, and empty cells are
        // skipped before the test.
        if (!cell.empty() && ValFloat(cell).errorPos == 0) return true;
        if (tab == std::string_view::npos) return false;
        pos = tab + 1;
    }
}

// The first line from which two lines in a row (or the last line) hold data.
std::optional<std::size_t> FirstDataLine(const FileText& file) {
    // Only the first kLinesLooked lines can start the data, though the line after the last one
    // looked at may still be checked.
    const std::size_t n = std::min(file.lineCount(), kLinesLooked);
    std::string scratch;
    // A lone data line followed by a non-data line counts as header. For example, with a header at
    // index 0 and data from index 1, i=0 fails, i=1 and i=2 pass, so 1 is returned: one line to
    // skip.
    for (std::size_t i = 0; i < n; ++i)
        if (IsDataLine(LineCells(file.line(i, scratch), CellReading::Tabs)) &&
            (i + 1 == file.lineCount() ||
             IsDataLine(LineCells(file.line(i + 1, scratch), CellReading::Tabs))))
            return i;
    return std::nullopt;
}

// Every kept column of every row holds a number.
bool PlaysClean(const Table& table) {
    // An empty table never counts as playing clean.
    if (table.rowCount() == 0 || table.columnCount() == 0) return false;
    std::string scratch;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        // A row whose cell count differs from the column count fails even when every cell
        // converts.
        bool clean = table.cellCount(row) == table.columnCount();
        table.forEachCell(row, table.columnCount(), scratch,
                          [&](std::size_t, std::string_view cell) {
                              double v = 0;
                              // CellToDouble is the play-time conversion and needs a mantissa
                              // digit, so a cell such as "." that ValFloat passes fails here.
                              clean = clean && !cell.empty() && CellToDouble(cell, v);
                          });
        if (!clean) return false;
    }
    return true;
}

// The kept columns that rise like the first time axis's column, cell for cell.
// Each row's line is cut once for all the columns still alike: a walk along
// the line per column would take minutes on a table of 100,000 columns.
std::vector<std::size_t> TimeColumns(const Table& table, const std::optional<TimeAxis>& axis) {
    // Without an axis there are no time columns. With one, the axis column is always returned,
    // first.
    if (!axis) return {};
    std::vector<std::size_t> alike;
    // Only kept columns to the right of the axis's column can be its copies.
    for (std::size_t k = 0; k < table.columnCount(); ++k)
        if (table.fileColumn(k) > axis->fileColumn) alike.push_back(table.fileColumn(k));
    std::string scratch;
    std::vector<std::string_view> cells;
    for (std::size_t row = 0; row < table.rowCount() && !alike.empty(); ++row) {
        const std::string_view line = table.rowView(row, scratch);
        // Cells are cut only up to the rightmost candidate still left, or to the line's end if it
        // comes sooner.
        const std::size_t last = *std::max_element(alike.begin(), alike.end());
        cells.clear();
        for (std::size_t pos = 0; cells.size() <= last;) {
            const std::size_t tab = line.find('\t', pos);
            cells.push_back(
                line.substr(pos, tab == std::string_view::npos ? line.npos : tab - pos));
            if (tab == std::string_view::npos) break;
            pos = tab + 1;
        }
        // A row too short to hold the time cell ends the search: no copy survives, though the axis
        // column is still returned.
        if (cells.size() <= axis->fileColumn) {
            alike.clear();
            break;
        }
        const std::string_view time = cells[axis->fileColumn];
        // A candidate survives only while its text equals the time cell's text exactly in every
        // row; "1.0" and "1" differ.
        std::erase_if(alike,
                      [&](std::size_t col) { return col >= cells.size() || cells[col] != time; });
    }
    std::vector<std::size_t> time{axis->fileColumn};
    time.insert(time.end(), alike.begin(), alike.end());
    return time;
}

// Writes 0-based items from 1: {1,4,6} with "column " and "columns " gives "columns 2, 5 and 7".
std::string Numbered(const char* one, const char* many, const std::vector<std::size_t>& items) {
    std::string text = items.size() == 1 ? one : many;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += std::to_string(items[i] + 1);
    }
    return text;
}

} // namespace

std::string ChoiceOptions(const ReadChoice& choice) {
    std::string text;
    const auto add = [&](const std::string& option) {
        if (!text.empty()) text += ' ';
        text += option;
    };
    if (choice.skipLines > 0) add("--skip-lines " + std::to_string(choice.skipLines));
    if (!choice.columns.empty()) add("--columns " + ColumnListText(choice.columns));
    if (choice.run == ReadChoice::kAllRuns) add("--run all");
    if (choice.run != 0 && choice.run != ReadChoice::kAllRuns)
        add("--run " + std::to_string(choice.run));
    return text;
}

std::optional<ReadingHint>
FindReadingHint(const Table& table, const std::function<LoadedTable(const ReadChoice&)>& load,
                Advice advice) {
    const std::optional<std::size_t> dataLine = FirstDataLine(table.fileText());
    if (!dataLine) return std::nullopt;
    ReadingHint hint;
    std::vector<std::string> why;
    hint.choice.skipLines = *dataLine;
    if (*dataLine == 1) why.push_back("line 1 is a header");
    if (*dataLine > 1) why.push_back("lines 1-" + std::to_string(*dataLine) + " are a header");

    try {
        // A table read as it is needs no second load.
        LoadedTable skippedLoad;
        const Table* skipped = &table;
        // With nothing to skip, the given table serves as the skipped load.
        if (hint.choice.skipLines > 0) {
            skippedLoad = load(hint.choice);
            skipped = skippedLoad.table.get();
        }
        const CellReading reading = skipped->fileText().reading();
        // The cell reading is noted only when skipping the header changed it and the change has a
        // note.
        if (reading != table.fileText().reading() && !CellReadingNote(reading).empty())
            why.push_back(CellReadingNote(reading));

        // Text between blocks of numbers: runs, or lines without a number.
        const Table* timeTable = skipped;
        LoadedTable firstRun;
        bool gap = false;
        std::string scratch;
        // One row without a number cell, as the loader tests it, is enough to try an all-runs
        // load.
        for (std::size_t row = 0; row < skipped->rowCount() && !gap; ++row)
            gap = !HoldsNumber(skipped->rowView(row, scratch));
        ReadChoice runs = hint.choice;
        runs.run = ReadChoice::kAllRuns;
        const LoadedTable allRuns = gap ? load(runs) : LoadedTable{};
        const Table* all = allRuns.table.get();
        // More than one run means every run is played in turn, and the time axis is then sought in
        // run 1 alone.
        if (all && all->runCount() > 1) {
            hint.choice.run = ReadChoice::kAllRuns;
            std::size_t second = 1;
            while (all->fileLine(second) == all->fileLine(second - 1) + 1)
                ++second;
            why.push_back("line " + std::to_string(all->fileLine(second - 1) + 2) +
                          " starts run 2 of " + std::to_string(all->runCount()) + " (" +
                          OneRunAdvice(advice) + " plays one)");
            runs.run = 1;
            firstRun = load(runs);
            timeTable = firstRun.table.get();
        } else if (all && all->rowCount() > 0 && all->rowCount() < skipped->rowCount()) {
            hint.choice.run = 1;
            std::vector<std::size_t> gaps;
            for (std::size_t row = 0; row < skipped->rowCount(); ++row)
                if (row + hint.choice.skipLines < all->fileLine(0) ||
                    row + hint.choice.skipLines > all->fileLine(all->rowCount() - 1))
                    gaps.push_back(row + hint.choice.skipLines);
            if (gaps.size() > 3) gaps.resize(3);
            runs.run = 1;
            firstRun = load(runs);
            timeTable = firstRun.table.get();
            why.push_back(Numbered("line ", "lines ", gaps) + " hold" +
                          (gaps.size() == 1 ? "s" : "") + " no number");
        }

        // A recording cut short still has its time column: three rows tell.
        const auto axis = FindTimeAxis(*timeTable, 3);
        const std::vector<std::size_t> time = TimeColumns(*timeTable, axis);
        // time is empty only when no axis was found; a time base stated in the header is then
        // mentioned, with no column to leave out.
        if (time.empty()) {
            if (const auto stated = FindStatedTimeBase(timeTable->fileText())) {
                TimeAxis base;
                base.fileColumn = TimeAxis::kNoColumn;
                base.stated = stated;
                why.push_back("the header states the time base, " + TimeAxisSource(base));
            }
        } else {
            why.push_back(Numbered("column ", "columns ", time) +
                          (time.size() == 1 ? " is time " : " are time ") + TimeAxisSource(*axis));
            std::vector<std::size_t> kept;
            for (std::size_t k = 0; k < timeTable->columnCount(); ++k)
                if (std::find(time.begin(), time.end(), timeTable->fileColumn(k)) == time.end())
                    kept.push_back(timeTable->fileColumn(k));
            // If every kept column is time, nothing is left to play and no hint is given.
            if (kept.empty()) return std::nullopt;
            // "2-" when the voltages are every column after the time.
            if (time.size() == 1 && kept.front() == time.front() + 1 &&
                kept.back() - kept.front() + 1 == kept.size()) {
                hint.choice.columns.push_back({kept.front(), ColumnSpan::kOpenEnd});
            } else {
                for (std::size_t col : kept)
                    hint.choice.columns.push_back({col, col});
            }
        }
        // This check loads once more with the whole choice. The hint must change something, and
        // the resulting table must play clean.
        if (hint.choice.isDefault() || !PlaysClean(*load(hint.choice).table)) return std::nullopt;
    } catch (const LoadError&) {
        return std::nullopt;
    }
    hint.options = ChoiceOptions(hint.choice);
    // Reasons are joined as "a, b and c".
    for (std::size_t i = 0; i < why.size(); ++i) {
        if (i > 0) hint.why += i + 1 == why.size() ? " and " : ", ";
        hint.why += why[i];
    }
    return hint;
}

} // namespace waveform
