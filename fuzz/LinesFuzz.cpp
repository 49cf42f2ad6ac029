// The file's text cut into the lines the window's raw views show, against a
// plain reading: a line ends at CR LF, a lone CR or a lone LF, the text at
// its first NUL, and a break at the very end adds no empty line.
//   byte 0: where the cut starts (CutLines), lines left out (MakeFileText)
#include "fuzz/Check.h"
#include "waveform/CellRule.h"
#include "waveform/FileText.h"
#include "waveform/LoadError.h"
#include "waveform/PackedText.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using fuzz::Check;

struct PlainCut {
    std::vector<waveform::LineSpan> lines;
    std::size_t end = 0;
};

PlainCut CutPlainly(std::string_view text, std::size_t from) {
    PlainCut cut;
    cut.end = std::min(text.find('\0', from), text.size());
    std::size_t start = from;
    for (std::size_t i = from; i < cut.end; ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        cut.lines.push_back({start, i});
        if (text[i] == '\r' && i + 1 < cut.end && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < cut.end) cut.lines.push_back({start, cut.end});
    return cut;
}

bool SameSpans(const std::vector<waveform::LineSpan>& a, const std::vector<waveform::LineSpan>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.begin == y.begin && x.end == y.end;
    });
}

// The text packed from writes of `piece` bytes, made last first, in blocks
// of `block` bytes, reads as the plain text does, line for line and across
// blocks.
void CheckPacked(const waveform::FileText& cut, std::size_t piece, std::size_t block) {
    std::string scratch;
    const std::string plain(cut.view(0, cut.size(), scratch));
    waveform::PackedTextBuilder builder(plain.size(), block);
    for (std::size_t at = plain.size(); at > 0;) {
        const std::size_t from = at > piece ? at - piece : 0;
        builder.write(from, std::string_view(plain).substr(from, at - from));
        at = from;
    }
    const waveform::FileText packed(builder.finish(plain.size()), cut.lines(), cut.maxCells());
    Check(packed.size() == plain.size(), "the packed text's size");
    std::string packedScratch;
    for (std::size_t i = 0; i < cut.lineCount(); ++i)
        Check(packed.line(i, packedScratch) == cut.line(i, scratch), "a packed line");
    for (std::size_t begin = 0; begin < plain.size(); begin += piece) {
        const std::size_t end = std::min(plain.size(), begin + 2 * block + 1);
        Check(packed.view(begin, end, packedScratch) ==
                  std::string_view(plain).substr(begin, end - begin),
              "a packed range across blocks");
    }
    Check(packed.normalized() == cut.normalized(), "the packed text normalized");
}

void CheckCut(const std::string& text, std::size_t from) {
    const PlainCut plain = CutPlainly(text, from);
    const waveform::FileText cut = waveform::CutLines(text, from);
    std::string scratch;
    Check(cut.view(0, cut.size(), scratch) == std::string_view(text).substr(0, plain.end),
          "the text ends at a NUL");
    Check(SameSpans(cut.lines(), plain.lines), "the lines");
    std::size_t cells = 0;
    std::string normalized;
    for (std::size_t i = 0; i < cut.lineCount(); ++i) {
        const std::string_view line = cut.line(i, scratch);
        cells = std::max(cells,
                         static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1);
        normalized.append(line).append("\r\n");
    }
    Check(cut.maxCells() == cells, "the widest line's cells");
    Check(cut.normalized() == normalized, "every line followed by CR LF");
    const waveform::FileText counted(std::string(cut.view(0, cut.size(), scratch)), cut.lines());
    Check(counted.maxCells() == cells, "cells counted again");
    CheckPacked(cut, 1 + from % 7, 2 + text.size() % 13);
}

// UTF-16 shows by its byte order mark or by zero bytes among ASCII.
bool MayBeUtf16(std::string_view text) {
    return text.starts_with("\xff\xfe") || text.starts_with("\xfe\xff") ||
           text.substr(0, 4).find('\0') != std::string_view::npos;
}

// The lines of a file as loaded: a byte order mark is no part of them, and the
// cell rule changes separators byte for byte, never a line's place, and
// leaves the lines left out alone.
void CheckFileText(const std::string& text, std::size_t skip) {
    const std::size_t bom = text.starts_with("\xef\xbb\xbf") ? 3 : 0;
    const PlainCut plain = CutPlainly(text, bom);
    std::shared_ptr<const waveform::FileText> file;
    try {
        file = waveform::MakeFileText(text, skip);
    } catch (const waveform::LoadError& e) {
        const std::string_view why = e.what();
        Check((why == "UTF-16 text: save it as UTF-8" && MayBeUtf16(text)) ||
                  (why == "holds no lines" && plain.lines.empty()),
              "a text is refused for UTF-16 or for having no lines");
        return;
    }
    Check(!text.starts_with("\xff\xfe") && !text.starts_with("\xfe\xff"), "UTF-16 is refused");
    Check(SameSpans(file->lines(), plain.lines), "the loaded lines");
    std::string scratch;
    for (std::size_t i = 0; i < plain.lines.size(); ++i) {
        const std::string_view before = std::string_view(text).substr(
            plain.lines[i].begin, plain.lines[i].end - plain.lines[i].begin);
        const std::string_view after = file->line(i, scratch);
        for (std::size_t k = 0; k < before.size(); ++k) {
            const char b = before[k], a = after[k];
            Check(a == b || (i >= skip &&
                             ((b == ',' && (a == '\t' || a == '.')) || (b == ';' && a == '\t'))),
                  "the cell rule only turns separators into tabs and points");
        }
    }
    Check(!waveform::CellReadingNote(file->reading()).empty() ||
              file->reading() == waveform::CellReading::Tabs ||
              file->reading() == waveform::CellReading::Commas,
          "a reading other than tabs or commas is told");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    CheckCut(text, data[0] % (text.size() + 1));
    CheckFileText(text, data[0] % 8);
    return 0;
}
