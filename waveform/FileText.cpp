#include "waveform/FileText.h"

#include "waveform/ByteScan.h"
#include "waveform/LineCut.h"

#include <algorithm>

namespace waveform {

std::string FileText::normalized() const {
    std::string out;
    out.reserve(text_.size() + 2 * lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += line(i);
        out += "\r\n";
    }
    return out;
}

FileText CutLines(std::string text) {
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return detail::CutLinesBeforeNul(std::move(text));
}

namespace detail {

FileText CutLinesBeforeNul(std::string text) {
    const std::size_t n = text.size();
    const std::string_view view(text);

    std::vector<LineSpan> lines;
    const std::size_t feeds = detail::CountByte(view, '\n');
    lines.reserve((feeds ? feeds : detail::CountByte(view, '\r')) + 1);

    // The next LF and the next CR at or after pos (n when there is none),
    // each searched again only once pos has passed it.
    const auto next = [&](char c, std::size_t from) { return std::min(view.find(c, from), n); };
    std::size_t nextFeed = next('\n', 0);
    std::size_t nextReturn = next('\r', 0);
    std::size_t pos = 0;
    while (pos < n) {
        if (nextFeed < pos) nextFeed = next('\n', pos);
        if (nextReturn < pos) nextReturn = next('\r', pos);
        const std::size_t lineEnd = std::min(nextFeed, nextReturn);
        lines.push_back({pos, lineEnd});
        pos = lineEnd + 1;
        if (lineEnd < n && text[lineEnd] == '\r' && pos < n && text[pos] == '\n') ++pos;
    }
    return FileText(std::move(text), std::move(lines));
}

} // namespace detail

} // namespace waveform
