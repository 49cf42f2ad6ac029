#pragma once
// Gives every row of a list or a drop-down list the same height in pixels.
#include <QStyledItemDelegate>

class TItemHeight : public QStyledItemDelegate {
public:
    TItemHeight(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(height_);
        return size;
    }

private:
    int height_;
};
