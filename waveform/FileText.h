#pragma once
// A file's text cut into lines. The normalized file text is every line
// followed by CR LF; it is never built whole for large files, the views draw
// it line by line from here.
#include "waveform/CellRule.h"
#include "waveform/PackedText.h"
#include "waveform/StopToken.h"
#include "waveform/WorkSplit.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace waveform {

struct LineSpan {
    std::size_t begin = 0; // offsets into the text, [begin, end)
    std::size_t end = 0;

    bool operator==(const LineSpan&) const = default;
};

// A file whose size changed while it was read.
enum class SizeChange {
    None,
    Shrank, // cut to its last complete line
    Grew,   // read to the size it had when opened
};

// How the text ended when that may have lost data; the warnings name the lines.
struct TextEnd {
    bool nul = false;           // a NUL byte ended the text ...
    std::size_t nulDropped = 0; // ... leaving these bytes (the NUL too) unread
    bool openLastLine = false;  // the last line has no line break after it
    SizeChange change = SizeChange::None;
    std::uint64_t bytesRead = 0; // of the file, when its size changed
};

// The text is held as read (a whole load) or packed (a load that streamed
// it, where half the memory counts); offsets are always those of the plain
// text. Readers ask for a range or a line with a scratch string of their own,
// which a packed text unpacks into and a plain one leaves alone: a view
// stays valid as long as the text and that scratch are left unchanged.
class FileText {
public:
    FileText() = default;
    // maxCells is counted here when not given.
    FileText(std::string text, std::vector<LineSpan> lines);
    FileText(std::string text, std::vector<LineSpan> lines, std::size_t maxCells)
        : text_(std::move(text)), lines_(std::move(lines)), maxCells_(maxCells) {}
    FileText(PackedText text, std::vector<LineSpan> lines, std::size_t maxCells)
        : packed_(std::move(text)), isPacked_(true), lines_(std::move(lines)), maxCells_(maxCells) {
    }

    std::size_t lineCount() const { return lines_.size(); }
    const std::vector<LineSpan>& lines() const { return lines_; }
    // The text's bytes.
    std::size_t size() const { return isPacked_ ? packed_.size() : text_.size(); }
    // The bytes [begin, end).
    std::string_view view(std::size_t begin, std::size_t end, std::string& scratch) const {
        if (!isPacked_) return std::string_view(text_).substr(begin, end - begin);
        scratch.resize(end - begin);
        packed_.copy(begin, end, scratch.data());
        return scratch;
    }
    std::string_view view(const LineSpan& span, std::string& scratch) const {
        return view(span.begin, span.end, scratch);
    }
    std::string_view line(std::size_t i, std::string& scratch) const {
        return view(lines_[i], scratch);
    }
    // The memory the text's bytes hold.
    std::size_t heldBytes() const { return isPacked_ ? packed_.heldBytes() : text_.capacity(); }
    // The whole text as one view where it is held so; none for a packed text.
    std::optional<std::string_view> plain() const {
        if (isPacked_) return std::nullopt;
        return std::string_view(text_);
    }
    // Tabs + 1 of the line with the most tabs (0 without lines).
    std::size_t maxCells() const { return maxCells_; }

    const TextEnd& end() const { return end_; }
    void setEnd(const TextEnd& end) { end_ = end; }

    // Which rule cut the cells.
    CellReading reading() const { return reading_; }
    void setReading(CellReading reading) { reading_ = reading; }

    // The whole normalized text; for tests and small files only.
    std::string normalized() const;

private:
    std::string text_;  // after the NUL cut and the comma rule ...
    PackedText packed_; // ... or here, for a text the stream kept
    bool isPacked_ = false;
    std::vector<LineSpan> lines_;
    std::size_t maxCells_ = 0;
    CellReading reading_ = CellReading::Tabs;
    TextEnd end_;
};

// Cuts text[from, end) at CR LF, lone CR and lone LF; the text ends at its
// first NUL; a break at the very end adds no empty line. Takes the text over;
// end() tells of the NUL and of a last line without a break.
// Throws Stopped once stop asks for it.
FileText CutLines(std::string text, std::size_t from = 0, const StopToken& stop = {},
                  const WorkSplit& split = {});

// Reads the file, applies the cell rule to the lines after the first
// `skipLines` and cuts lines. A UTF-8 byte order mark is no part of the first
// line. Throws LoadError (unreadable file, UTF-16 text, or no lines at all),
// or Stopped once stop asks for it.
std::shared_ptr<const FileText> ReadFileText(const std::string& path, std::size_t skipLines = 0,
                                             const StopToken& stop = {},
                                             const WorkSplit& split = {});

// The same for a text already read; `change` and `bytesRead` say how the
// file's size changed while it was read.
std::shared_ptr<const FileText> MakeFileText(std::string text, std::size_t skipLines = 0,
                                             const StopToken& stop = {},
                                             SizeChange change = SizeChange::None,
                                             std::uint64_t bytesRead = 0,
                                             const WorkSplit& split = {});

} // namespace waveform
