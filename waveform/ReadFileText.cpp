/*
 * Turns a file's bytes into a shared FileText. Text that looks like UTF-16 is refused, and a UTF-8
 * byte order mark is skipped. The cell rule is chosen from the lines after the skipped ones, then
 * the text is cut into lines and its end records the size change and bytes read.
 */
#include "waveform/CellRule.h"
#include "waveform/FileText.h"
#include "waveform/LineCut.h"
#include "waveform/LoadError.h"
#include "waveform/TextRoutines.h"

namespace waveform {

namespace {

// UTF-16 by its byte order mark, or by ASCII text with every other byte zero.
bool LooksLikeUtf16(std::string_view text) {
    // A byte order mark in either order decides at once. Otherwise, the first four bytes are
    // checked for ASCII laid out as little- or big-endian UTF-16.
    if (text.starts_with("\xff\xfe") || text.starts_with("\xfe\xff")) return true;
    // Without a mark, fewer than four bytes are never taken as UTF-16.
    if (text.size() < 4) return false;
    const auto zero = [&](std::size_t i) { return text[i] == '\0'; };
    return (!zero(0) && zero(1) && !zero(2) && zero(3)) ||
           (zero(0) && !zero(1) && zero(2) && !zero(3));
}

} // namespace

std::shared_ptr<const FileText> ReadFileText(const std::string& path, std::size_t skipLines,
                                             const StopToken& stop, const WorkSplit& split) {
    FileBytes bytes = ReadFileBytes(path, stop, split);
    return MakeFileText(std::move(bytes.text), skipLines, stop, bytes.change, bytes.bytesRead,
                        split);
}

std::shared_ptr<const FileText> MakeFileText(std::string text, std::size_t skipLines,
                                             const StopToken& stop, SizeChange change,
                                             std::uint64_t bytesRead, const WorkSplit& split) {
    if (LooksLikeUtf16(text)) throw LoadError("UTF-16 text: save it as UTF-8");
    // Cutting starts after a UTF-8 byte order mark, so the mark is not part of the first line.
    const std::size_t from = text.starts_with("\xef\xbb\xbf") ? 3 : 0;
    // The cells are read as the lines that are played need.
    ThrowIfStopped(stop);
    // The rule is decided from the text after skipLines, so a header does not choose how cells are
    // split. It must run before CutLines takes the text by move.
    const CellReading reading =
        detail::ApplyCellRule(text, detail::LineStartAfter(text, from, skipLines));
    ThrowIfStopped(stop);
    auto cut = CutLines(std::move(text), from, stop, split);
    cut.setReading(reading);
    TextEnd end = cut.end();
    end.change = change;
    end.bytesRead = bytesRead;
    cut.setEnd(end);
    auto lines = std::make_shared<const FileText>(std::move(cut));
    // A text that cuts into no lines is refused instead of being returned.
    if (lines->lineCount() == 0) throw LoadError("holds no lines");
    return lines;
}

} // namespace waveform
