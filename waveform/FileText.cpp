#include "waveform/FileText.h"

#include "waveform/ByteScan.h"
#include "waveform/LineCut.h"

#include <algorithm>

namespace waveform {

FileText::FileText(std::string text, std::vector<LineSpan> lines)
    : text_(std::move(text)), lines_(std::move(lines)) {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        maxCells_ = std::max(maxCells_, detail::CountByte(line(i), '\t') + 1);
}

std::string FileText::normalized() const {
    std::string out;
    out.reserve(text().size() + 2 * lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += line(i);
        out += "\r\n";
    }
    return out;
}

FileText CutLines(std::string text, std::size_t from, const StopToken& stop,
                  const WorkSplit& split) {
    detail::LineScan scan = detail::ScanLines(text, from, stop, split);
    TextEnd end;
    end.nul = scan.textEnd < text.size();
    end.nulDropped = text.size() - scan.textEnd;
    end.openLastLine = !scan.lines.empty() && scan.lines.back().end == scan.textEnd;
    text.resize(scan.textEnd);
    FileText cut(std::move(text), std::move(scan.lines), scan.maxCells);
    cut.setEnd(end);
    return cut;
}

} // namespace waveform
