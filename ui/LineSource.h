#pragma once
// The lines a line view draws, fetched one at a time so that a view of
// millions of lines holds nothing but the data it was handed.
#include "waveform/FileText.h"
#include "waveform/HexLines.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>

class TLineSource {
public:
    virtual ~TLineSource() = default;
    virtual std::size_t lineCount() const = 0;
    virtual QString line(std::size_t index) const = 0;
    // Characters in the longest line as far as known without reading every line.
    virtual std::size_t widthHint() const = 0;
};

// A few lines held as they are ("Memo1" before the view is first written).
class TTextLines : public TLineSource {
public:
    explicit TTextLines(QStringList lines);
    std::size_t lineCount() const override { return static_cast<std::size_t>(lines_.size()); }
    QString line(std::size_t index) const override;
    std::size_t widthHint() const override { return width_; }

private:
    QStringList lines_;
    std::size_t width_ = 0;
};

// The normalized file text: one line per line of the file.
class TFileTextLines : public TLineSource {
public:
    explicit TFileTextLines(std::shared_ptr<const waveform::FileText> text);
    std::size_t lineCount() const override { return text_->lineCount(); }
    QString line(std::size_t index) const override;
    std::size_t widthHint() const override { return width_; }

private:
    std::shared_ptr<const waveform::FileText> text_;
    std::size_t width_ = 0;
};

// The raw data: one line of hex codes per row of the table.
class THexLines : public TLineSource {
public:
    explicit THexLines(waveform::HexLines lines) : lines_(std::move(lines)) {}
    std::size_t lineCount() const override { return lines_.size(); }
    QString line(std::size_t index) const override;
    std::size_t widthHint() const override { return lines_.lineLength(); }

private:
    waveform::HexLines lines_;
};
