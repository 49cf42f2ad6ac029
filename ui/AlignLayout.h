#pragma once
// Places a container's children the way the form was designed: aligned
// children stack along the container's edges and the client child fills the
// rest; anchored children keep their distance to the edges they follow.
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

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
    void realign();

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
};
