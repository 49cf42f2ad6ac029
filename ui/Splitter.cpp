#include "ui/Splitter.h"

#include "ui/AlignLayout.h"

#include <QMouseEvent>

#include <algorithm>

TSplitter::TSplitter(QWidget* parent, TAlignLayout& layout, QWidget& pane, Style style)
    : QFrame(parent), layout_(layout), pane_(pane), style_(style) {
    setCursor(Qt::SplitHCursor);
    if (style_.bevelled) setFrameStyle(QFrame::Panel | QFrame::Raised);
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    dragging_ = true;
    pressX_ = mapToParent(event->position().toPoint()).x();
    startWidth_ = pane_.width();
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QFrame::mouseMoveEvent(event);
    const int x = mapToParent(event->position().toPoint()).x();
    // The pane may grow until the pane that fills the rest is minSize wide.
    const int room = parentWidget()->width() - (pane_.x() + width()) - style_.minSize;
    int wanted = std::min(startWidth_ + x - pressX_, std::max(room, 0));
    if (wanted < style_.minSize) wanted = style_.autoSnap ? 0 : style_.minSize;
    if (wanted == pane_.width()) return;
    pane_.resize(wanted, pane_.height());
    layout_.realign();
    if (moved_) moved_();
}

void TSplitter::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
    QFrame::mouseReleaseEvent(event);
}
