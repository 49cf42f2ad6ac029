/*
 * Builds the three line sources. Each constructor records a width hint, the longest line's length:
 * in characters for held strings, in bytes for file text. Each line() turns one stored line into a
 * QString only when the view asks for it.
 */
#include "ui/LineSource.h"

#include <QByteArrayView>

#include <algorithm>

TTextLines::TTextLines(QStringList lines) : lines_(std::move(lines)) {
    for (const QString& l : lines_)
        width_ = std::max(width_, static_cast<std::size_t>(l.size()));
}

QString TTextLines::line(std::size_t index) const {
    return lines_.at(static_cast<qsizetype>(index));
}

TFileTextLines::TFileTextLines(std::shared_ptr<const waveform::FileText> text)
    : text_(std::move(text)) {
    // Byte lengths only: tabs may widen a line, which the view learns as it draws.
    for (const waveform::LineSpan& s : text_->lines())
        width_ = std::max(width_, s.end - s.begin);
}

QString TFileTextLines::line(std::size_t index) const {
    std::string scratch;
    const std::string_view l = text_->line(index, scratch);
    return QString::fromLocal8Bit(QByteArrayView(l.data(), static_cast<qsizetype>(l.size())));
}

QString THexLines::line(std::size_t index) const {
    return QString::fromLatin1(lines_.line(index));
}
