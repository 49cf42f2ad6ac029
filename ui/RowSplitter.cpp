/*
 * Turns left-button drags on the bar into the owner's callbacks: a press records the pointer's
 * global Y and calls began, each move while dragging reports the offset from that Y, and a left
 * release ends the drag.
 */
#include "ui/RowSplitter.h"

#include <QMouseEvent>

TRowSplitter::TRowSplitter(QWidget* parent) : QFrame(parent) {
    setCursor(Qt::SplitVCursor);
    setBackgroundRole(QPalette::Mid);
    setAutoFillBackground(true);
}

void TRowSplitter::onDrag(std::function<void()> began, std::function<void(int dy)> moved) {
    began_ = std::move(began);
    moved_ = std::move(moved);
}

void TRowSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    dragging_ = true;
    pressY_ = static_cast<int>(event->globalPosition().y());
    if (began_) began_();
}

void TRowSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QFrame::mouseMoveEvent(event);
    // Pressed at global Y 300, a move to 340 reports 40 and one to 290 reports -10.
    if (moved_) moved_(static_cast<int>(event->globalPosition().y()) - pressY_);
}

void TRowSplitter::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
    QFrame::mouseReleaseEvent(event);
}
