#pragma once
// Generate…: a row per channel (its shape and the words that set its levels,
// frequency, phase and the rest, as pellorin-play's --generate reads them),
// up to 16, and the length. Every change hands the settings, or the reason
// they cannot be used, to the window, whose plot previews them.
#include "waveform/GeneratedTable.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

struct TGenerateRow {
    QComboBox* ShapeCombo = nullptr;
    QLineEdit* WordsEdit = nullptr; // "50Hz 0V..5V 90deg duty 25%"
};

class TGenerateDialog : public QDialog {
public:
    // changed: called after every edit with the settings at `rateHz()`.
    TGenerateDialog(QWidget* parent, std::function<int()> rateHz, std::function<void()> changed);

    // The channels and length as the rows say, or nothing with `problem()` set.
    std::optional<waveform::GenerateSettings> settings() const;
    QString problem() const;
    // Shown under the rows: a mistake in the words, the length that cannot be
    // met, a formula without a number at a sample.
    // Hides the nearest length's button.
    void showProblem(const QString& text);
    // Whole periods cannot be met: NearestButton offers `rows` instead, as a
    // length in seconds.
    void offerNearest(std::size_t rows);

    void addChannel();
    void removeChannel();

    std::vector<TGenerateRow> Rows;
    QPushButton* AddButton;
    QPushButton* RemoveButton;
    QComboBox* LengthCombo; // seconds, periods, whole periods
    QDoubleSpinBox* LengthSpin;
    QLabel* ProblemLabel;
    QPushButton* NearestButton; // "Use 0.04 s", shown by offerNearest
    QPushButton* OkButton;

private:
    // Row i's channel; throws WordError naming the word it cannot read.
    waveform::Waveshape channel(std::size_t i) const;
    void shapeChosen(TGenerateRow& row);
    void edited();
    void useNearest();

    std::function<int()> rateHz_;
    std::function<void()> changed_;
    QVBoxLayout* rowsLayout_;
    std::size_t nearestRows_ = 0;
};
