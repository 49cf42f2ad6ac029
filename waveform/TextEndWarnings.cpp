#include "waveform/TextEndWarnings.h"

#include "waveform/ByteScan.h"

namespace waveform {

namespace {

std::string Bytes(std::uint64_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

std::size_t Cells(std::string_view line) {
    return detail::CountByte(line, '\t') + 1;
}

} // namespace

std::vector<std::string> TextEndWarnings(const FileText& text) {
    std::vector<std::string> warnings;
    const TextEnd& end = text.end();
    const std::size_t last = text.lineCount(); // the last line's number, from 1
    // A NUL as the very last byte leaves nothing out.
    if (end.nul && end.nulDropped > 1) {
        const std::string where =
            end.openLastLine ? "line " + std::to_string(last) + " ends at a NUL byte"
                             : "a NUL byte after line " + std::to_string(last) + " ends the text";
        warnings.push_back(where + ": the " + Bytes(end.nulDropped - 1) + " after it are not read");
    }
    if (end.change == SizeChange::Shrank)
        warnings.push_back("the file shrank while it was read: it ends at line " +
                           std::to_string(last) + ", the last complete one");
    if (end.change == SizeChange::Grew)
        warnings.push_back("the file grew while it was read: its first " + Bytes(end.bytesRead) +
                           ", to line " + std::to_string(last) + ", are used");
    // A last line without its break and with fewer cells than the line before
    // is most likely a file cut off while it was written.
    if (!end.nul && end.openLastLine && last >= 2) {
        std::string scratch;
        const std::size_t cells = Cells(text.line(last - 1, scratch));
        const std::size_t before = Cells(text.line(last - 2, scratch));
        if (cells < before) warnings.push_back(detail::CutOffLineText(last, cells, before));
    }
    return warnings;
}

namespace detail {

std::string CutOffLineText(std::size_t line, std::size_t cells, std::size_t cellsBefore) {
    return "line " + std::to_string(line) + " ends without a line break after " +
           std::to_string(cells) + " of the " + std::to_string(cellsBefore) +
           " cells of the line before: the file may have been cut off";
}

} // namespace detail

} // namespace waveform
