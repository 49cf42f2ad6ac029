#include "ui/RadioGroup.h"

#include <QButtonGroup>
#include <QEvent>
#include <QRadioButton>

#include <algorithm>

// A QGroupBox whose radio buttons are placed by hand in columns, and placed again on each resize
// and font change.
TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)), columns_(std::max(1, columns)) {
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // Each button's id is its item index, so checkedId in itemIndex gives the index (or -1
        // when none is checked), and setItemIndex ignores an index that has no button.
        group_->addButton(button, i);
        buttons_.push_back(button);
    }
}

int TRadioGroup::itemIndex() const {
    return group_->checkedId();
}

void TRadioGroup::setItemIndex(int index) {
    if (QAbstractButton* b = group_->button(index)) b->setChecked(true);
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    arrange();
}

void TRadioGroup::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) arrange();
}

void TRadioGroup::arrange() {
    const int count = static_cast<int>(buttons_.size());
    if (count == 0) return;
    // Columns are filled top to bottom; the caption's line stays clear.
    const int perColumn = (count + columns_ - 1) / columns_;
    const int top = fontMetrics().height() + 1;
    const int columnWidth = (width() - 10) / columns_;
    const int rowHeight = std::max(1, (height() - top - 5) / perColumn);
    for (int i = 0; i < count; ++i) {
        const int col = i / perColumn;
        const int row = i % perColumn;
        buttons_[i]->setGeometry(8 + col * columnWidth, top + row * rowHeight, columnWidth,
                                 rowHeight);
    }
}
