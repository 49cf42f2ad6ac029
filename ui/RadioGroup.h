#pragma once
// A captioned group of radio buttons laid out in columns, one item selected.
#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const QString& caption, const QStringList& items, int columns,
                QWidget* parent = nullptr);

    int itemIndex() const; // -1 when none is selected
    void setItemIndex(int index);
    QButtonGroup& group() { return *group_; }
    const std::vector<QRadioButton*>& buttons() const { return buttons_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void arrange();

    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
    int columns_;
};
