/*
 * Resizes the aligned pane while the left button drags the bar: a press records the start point,
 * the pane's width and its room to grow, and each move sets the width, realigns the layout and
 * tells the owner.
 */
#include "ui/Splitter.h"

#include "ui/AlignLayout.h"

#include <QMouseEvent>

#include <algorithm>

TSplitter::TSplitter(QWidget* parent, TAlignLayout& layout, QWidget& pane, QWidget& rest,
                     Style style)
    : QFrame(parent), layout_(layout), pane_(pane), rest_(rest), style_(style) {
    setCursor(Qt::SplitHCursor);
    if (style_.bevelled) setFrameStyle(QFrame::Panel | QFrame::Raised);
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    dragging_ = true;
    pressX_ = mapToParent(event->position().toPoint()).x();
    startWidth_ = pane_.width();
    // The pane may grow until the pane that fills the rest is minSize wide.
    room_ = std::max(0, startWidth_ + rest_.width() - style_.minSize);
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QFrame::mouseMoveEvent(event);
    const int x = mapToParent(event->position().toPoint()).x();
    // With startWidth 200 and minSize 30, a drag of -185 asks for 15; that is below minSize, so
    // autoSnap gives 0, otherwise 30, while a drag past room stops at room.
    int wanted = std::min(startWidth_ + x - pressX_, room_);
    if (wanted < style_.minSize) wanted = style_.autoSnap ? 0 : style_.minSize;
    // An unchanged width skips the resize, the realign and the callback.
    if (wanted == pane_.width()) return;
    pane_.resize(wanted, pane_.height());
    layout_.realign();
    if (moved_) moved_();
}

void TSplitter::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
    QFrame::mouseReleaseEvent(event);
}
