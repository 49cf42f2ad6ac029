#pragma once
// A file's text cut into lines. The normalized file text is every line
// followed by CR LF; it is never built whole for large files, the views draw
// it line by line from here.
#include "waveform/CellRule.h"
#include "waveform/StopToken.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace waveform {

struct LineSpan {
    std::size_t begin = 0; // offsets into the text, [begin, end)
    std::size_t end = 0;
};

class FileText {
public:
    FileText() = default;
    // maxCells is counted here when not given.
    FileText(std::string text, std::vector<LineSpan> lines);
    FileText(std::string text, std::vector<LineSpan> lines, std::size_t maxCells)
        : text_(std::move(text)), lines_(std::move(lines)), maxCells_(maxCells) {}

    std::size_t lineCount() const { return lines_.size(); }
    std::string_view line(std::size_t i) const {
        return std::string_view(text_).substr(lines_[i].begin, lines_[i].end - lines_[i].begin);
    }
    const std::vector<LineSpan>& lines() const { return lines_; }
    const std::string& text() const { return text_; }
    // Tabs + 1 of the line with the most tabs (0 without lines).
    std::size_t maxCells() const { return maxCells_; }

    // Which rule cut the cells.
    CellReading reading() const { return reading_; }
    void setReading(CellReading reading) { reading_ = reading; }

    // The whole normalized text; for tests and small files only.
    std::string normalized() const;

private:
    std::string text_; // after the NUL cut and the comma rule
    std::vector<LineSpan> lines_;
    std::size_t maxCells_ = 0;
    CellReading reading_ = CellReading::Tabs;
};

// Cuts text[from, end) at CR LF, lone CR and lone LF; the text ends at its
// first NUL; a break at the very end adds no empty line. Takes the text over.
// Throws Stopped once stop asks for it.
FileText CutLines(std::string text, std::size_t from = 0, const StopToken& stop = {});

// Reads the file, applies the cell rule to the lines after the first
// `skipLines` and cuts lines. A UTF-8 byte order mark is no part of the first
// line. Throws LoadError (unreadable file, UTF-16 text, or no lines at all),
// or Stopped once stop asks for it.
std::shared_ptr<const FileText> ReadFileText(const std::string& path, std::size_t skipLines = 0,
                                             const StopToken& stop = {});

// The same for a text already read.
std::shared_ptr<const FileText> MakeFileText(std::string text, std::size_t skipLines = 0,
                                             const StopToken& stop = {});

} // namespace waveform
