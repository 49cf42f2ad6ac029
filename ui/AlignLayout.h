#pragma once
// Places a container's children the way the form was designed: aligned
// children stack along the container's edges and the client child fills the
// rest; anchored children keep their distance to the edges they follow.
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>
#include <vector>

class QWidget;

enum class TAlign { Top, Bottom, Left, Right, Client };

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

class TAlignLayout : public QObject {
public:
    // insets: the part of the container that aligned children may not cover
    // (a group box's frame and caption).
    TAlignLayout(QWidget* container, QSize designSize, QMargins insets = {});

    // Aligned children are stacked in the order they are added; hidden ones take no space.
    void align(QWidget* child, TAlign how);
    // Remembers the child's distances to the container's edges as it stands now.
    void anchor(QWidget* child, unsigned anchors);
    // Moves an anchored child and keeps its new distances from then on.
    void place(QWidget* child, const QRect& geometry);
    // A line across the container at designY (design coordinates) that moves
    // down by shift(container size) pixels: anchored children below it that
    // follow the top edge move with it (shorter by as much when they follow the
    // bottom edge too), and `above`, which ends above it, grows by as much.
    void split(int designY, QWidget* above, std::function<int(QSize)> shift);
    void realign();
    // Runs after every realign, for what depends on where the children ended up.
    void afterRealign(std::function<void()> then) { then_ = std::move(then); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Aligned {
        QWidget* widget;
        TAlign how;
    };
    struct Anchored {
        QWidget* widget;
        unsigned anchors;
        QRect design; // place when the container had designSize
        QSize designSize;
    };

    QWidget* container_;
    QSize designSize_;
    QMargins insets_;
    std::vector<Aligned> aligned_;
    std::vector<Anchored> anchored_;
    int splitY_ = 0;
    QWidget* splitAbove_ = nullptr;
    std::function<int(QSize)> shift_;
    std::function<void()> then_;
};
