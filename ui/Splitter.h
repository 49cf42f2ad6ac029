#pragma once
// A bar between a left-aligned pane and the pane that fills the rest; dragging
// it resizes the left pane.
#include <QFrame>

#include <functional>

class TAlignLayout;

class TSplitter : public QFrame {
public:
    struct Style {
        bool bevelled = false;
        bool autoSnap = true; // a pane dragged below minSize collapses to nothing
        int minSize = 30;
    };

    // pane: the aligned pane it resizes; rest: the pane that fills what is left.
    TSplitter(QWidget* parent, TAlignLayout& layout, QWidget& pane, QWidget& rest, Style style);

    // Called after every change of the pane's size.
    void onMoved(std::function<void()> handler) { moved_ = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TAlignLayout& layout_;
    QWidget& pane_;
    QWidget& rest_;
    Style style_;
    bool dragging_ = false;
    int pressX_ = 0;     // in the parent's coordinates
    int startWidth_ = 0; // of the pane when the drag began
    int room_ = 0;       // the widest the pane may become in this drag
    std::function<void()> moved_;
};
