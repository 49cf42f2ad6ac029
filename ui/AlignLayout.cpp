/*
 * Lays out a container's children in two passes on every realign: aligned children take strips off
 * the container's rectangle (less the insets) in the order they were added, then anchored children
 * are placed from their recorded design rectangles so they keep their distances to the edges they
 * follow. A split can then move some anchored children down and grow one of them. align, anchor
 * and split each realign at once. Resizing the container, or showing or hiding an aligned child,
 * realigns again through the event filter. The afterRealign callback runs last.
 */
#include "ui/AlignLayout.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

TAlignLayout::TAlignLayout(QWidget* container, QSize designSize, QMargins insets)
    : QObject(container), container_(container), designSize_(designSize), insets_(insets) {
    // Resize events of the container are what keep the layout current after construction.
    container_->installEventFilter(this);
}

void TAlignLayout::align(QWidget* child, TAlign how) {
    aligned_.push_back({child, how});
    // Only aligned children are watched, so that showing or hiding one restacks the others;
    // anchored children are not watched.
    child->installEventFilter(this);
    realign();
}

void TAlignLayout::anchor(QWidget* child, unsigned anchors) {
    // The child's current geometry is taken as measured against designSize_, not the container's
    // present size, so it must still stand where the form placed it.
    anchored_.push_back({child, anchors, child->geometry(), designSize_});
    realign();
}

void TAlignLayout::place(QWidget* child, const QRect& geometry) {
    for (Anchored& a : anchored_) {
        if (a.widget != child) continue;
        a.design = geometry;
        // The container's present size becomes the reference, so later resizes keep the distances
        // as placed now rather than as designed.
        a.designSize = container_->size();
    }
    child->setGeometry(geometry);
}

void TAlignLayout::split(int designY, QWidget* above, std::function<int(QSize)> shift) {
    splitY_ = designY;
    splitAbove_ = above;
    shift_ = std::move(shift);
    realign();
}

namespace {

// One axis of an anchored child: where it starts and how long it is.
std::pair<int, int> Follow(int start, int length, int designSpan, int span, bool nearEdge,
                           bool farEdge) {
    // Example: start 10 and length 50 in a design span of 200 give farMargin 140; in a span of
    // 300, both edges give {10, 150}, the far edge alone gives {110, 50}, and anything else keeps
    // {10, 50}.
    const int farMargin = designSpan - (start + length);
    if (nearEdge && farEdge) return {start, std::max(0, span - start - farMargin)};
    if (farEdge) return {span - farMargin - length, length};
    return {start, length};
}

} // namespace

void TAlignLayout::realign() {
    QRect free = container_->rect().marginsRemoved(insets_);
    for (const Aligned& a : aligned_) {
        QWidget* w = a.widget;
        if (w->isHidden()) continue;
        switch (a.how) {
        case TAlign::Top:
            w->setGeometry(free.left(), free.top(), free.width(), w->height());
            free.setTop(free.top() + w->height());
            break;
        case TAlign::Bottom:
            // QRect's bottom() is inclusive, hence the +1; the strip then comes off the bottom of
            // the free area.
            w->setGeometry(free.left(), free.bottom() + 1 - w->height(), free.width(), w->height());
            free.setBottom(free.bottom() - w->height());
            break;
        case TAlign::Left:
            w->setGeometry(free.left(), free.top(), w->width(), std::max(0, free.height()));
            free.setLeft(free.left() + w->width());
            break;
        case TAlign::Right:
            w->setGeometry(free.right() + 1 - w->width(), free.top(), w->width(),
                           std::max(0, free.height()));
            free.setRight(free.right() - w->width());
            break;
        // Client leaves free unchanged, so it gets whatever the children before it left over.
        case TAlign::Client:
            w->setGeometry(free.left(), free.top(), std::max(0, free.width()),
                           std::max(0, free.height()));
            break;
        }
    }
    const QSize size = container_->size();
    // The shift is computed once from the current size and applied to every affected child alike.
    const int shift = shift_ ? shift_(size) : 0;
    for (const Anchored& a : anchored_) {
        // A child shown elsewhere for a while (in a window of its own) is left alone.
        if (a.widget->parentWidget() != container_) continue;
        const auto [x, w] =
            Follow(a.design.x(), a.design.width(), a.designSize.width(), size.width(),
                   (a.anchors & akLeft) != 0, (a.anchors & akRight) != 0);
        auto [y, h] = Follow(a.design.y(), a.design.height(), a.designSize.height(), size.height(),
                             (a.anchors & akTop) != 0, (a.anchors & akBottom) != 0);
        // The child above the split gets taller by the shift. Children at or below splitY_ that
        // follow the top move down, and if they also follow the bottom they lose that much height
        // so their bottom edge stays put.
        if (a.widget == splitAbove_) {
            h += shift;
        } else if (shift_ && (a.anchors & akTop) && a.design.y() >= splitY_) {
            y += shift;
            if (a.anchors & akBottom) h = std::max(0, h - shift);
        }
        a.widget->setGeometry(x, y, w, h);
    }
    if (then_) then_();
}

// Show and hide reach here only from aligned children, the only ones besides the container that
// install this filter. The base eventFilter returns false, so the events still reach their
// targets.
bool TAlignLayout::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == container_ && type == QEvent::Resize)
        realign();
    else if (watched != container_ &&
             (type == QEvent::ShowToParent || type == QEvent::HideToParent))
        realign();
    return QObject::eventFilter(watched, event);
}
