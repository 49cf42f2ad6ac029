#pragma once
// A one-line label that ends its text with "…" where the text is wider than
// the label; text() stays whole (the owner sets it as the tooltip too).
#include <QLabel>

class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
