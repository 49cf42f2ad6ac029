#pragma once
// Reading…: how the window reads the loaded file. Lines left out at the top,
// the file's columns that play and their order (numbered as the file numbers
// them, with the name and unit their header gives), and which run of a table of runs.
#include "waveform/ReadChoice.h"
#include "waveform/Table.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;
class QSpinBox;

class TReadingDialog : public QDialog {
public:
    TReadingDialog(QWidget* parent, const waveform::Table& table,
                   const waveform::ReadChoice& choice);

    // What the controls say now.
    waveform::ReadChoice choice() const;

    QSpinBox* SkipLinesSpin;
    QListWidget* ColumnList;
    QPushButton* ColumnUpButton;
    QPushButton* ColumnDownButton;
    QComboBox* RunCombo;

private:
    void moveColumn(int by);
    void fillRuns(std::size_t run);

    const waveform::Table& table_;
    std::size_t fileColumns_ = 0;
};
