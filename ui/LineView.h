#pragma once
// A read-only text view that draws only the lines in sight, so a source of
// millions of lines shows at once. Text can be selected with the mouse or
// Ctrl+A and copied with Ctrl+C.
#include "ui/LineSource.h"

#include <QAbstractScrollArea>

#include <cstddef>
#include <memory>

class TLineView : public QAbstractScrollArea {
public:
    explicit TLineView(QWidget* parent = nullptr);

    void setLines(std::shared_ptr<const TLineSource> lines);
    void clear();
    const TLineSource& lines() const { return *lines_; }

    QString selectedText() const;
    void selectAll();
    void copy() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A place between two characters: line, then character index in that line.
    struct Spot {
        std::size_t line = 0;
        qsizetype column = 0;
        auto operator<=>(const Spot&) const = default;
    };

    int lineHeight() const;
    int charWidth() const;
    Spot spotAt(QPoint viewportPos) const;
    void updateScrollBars();
    void widen(std::size_t columns);
    bool hasSelection() const { return anchor_ != caret_; }

    std::shared_ptr<const TLineSource> lines_;
    std::size_t widest_ = 0; // display columns, grows as wider lines are drawn
    Spot anchor_;
    Spot caret_;
    bool selecting_ = false;
};
