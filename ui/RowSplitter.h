#pragma once
// A bar between two stacked areas, dragged up and down; it reports how far the
// pointer is from where the drag began, and the owner moves the areas.
#include <QFrame>

#include <functional>

class TRowSplitter : public QFrame {
public:
    explicit TRowSplitter(QWidget* parent);

    // began: a drag starts; moved(dy): the pointer is dy pixels below where it began.
    void onDrag(std::function<void()> began, std::function<void(int dy)> moved);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> began_;
    std::function<void(int)> moved_;
    bool dragging_ = false;
    int pressY_ = 0; // global, so the bar's own moves do not count
};
