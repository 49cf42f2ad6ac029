/*
 * Turns text into a FileText and back. CutLines scans line spans, notes in TextEnd where a NUL cut
 * the text and whether the last line lacks a break, then trims the text to that end. normalized()
 * rejoins the lines, each followed by CR LF.
 */
#include "waveform/FileText.h"

#include "waveform/ByteScan.h"
#include "waveform/LineCut.h"

#include <algorithm>

namespace waveform {

FileText::FileText(std::string text, std::vector<LineSpan> lines)
    : text_(std::move(text)), lines_(std::move(lines)) {
    // Counts tabs plus one per line, so "a\tb\tc" gives 3; no lines leaves 0.
    for (const LineSpan& span : lines_)
        maxCells_ =
            std::max(maxCells_,
                     detail::CountByte(
                         std::string_view(text_).substr(span.begin, span.end - span.begin), '\t') +
                         1);
}

std::string FileText::normalized() const {
    std::string out;
    // Two extra bytes per line leave room for each CR LF.
    out.reserve(size() + 2 * lines_.size());
    std::string scratch;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += line(i, scratch);
        out += "\r\n";
    }
    return out;
}

FileText CutLines(std::string text, std::size_t from, const StopToken& stop,
                  const WorkSplit& split) {
    detail::LineScan scan = detail::ScanLines(text, from, stop, split);
    TextEnd end;
    // With size 10 and a NUL at 7, textEnd is 7 and 3 bytes are dropped.
    end.nul = scan.textEnd < text.size();
    end.nulDropped = text.size() - scan.textEnd;
    // A last line ending exactly at textEnd had no break after it.
    end.openLastLine = !scan.lines.empty() && scan.lines.back().end == scan.textEnd;
    text.resize(scan.textEnd);
    FileText cut(std::move(text), std::move(scan.lines), scan.maxCells);
    cut.setEnd(end);
    return cut;
}

} // namespace waveform
