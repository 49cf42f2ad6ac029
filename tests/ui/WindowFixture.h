#pragma once
// A fresh window per test, opened in a temporary directory of tables, on a
// freshly reset simulated board. Message boxes are answered and recorded.
#include "boardsim/SimControl.h"
#include "ui/MainUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ShownBox {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    bool owned; // has an owner window
    Qt::TextFormat format;
};

// Closes every message box as soon as it shows and keeps what it said.
class BoxWatcher {
public:
    BoxWatcher();
    const std::vector<ShownBox>& boxes() const { return boxes_; }

private:
    void poll();
    QTimer timer_;
    std::vector<ShownBox> boxes_;
};

class WindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file into the window's directory and lists it in the file chooser.
    void writeFile(const QString& name, const std::string& content);
    // Chooses the file in the file list and presses "&Load File".
    void chooseAndLoad(const QString& name);
    // Types a name into the edit box and presses "&Load File".
    void typeAndLoad(const QString& name);
    // Clicks; outside whilePlaying, a click that starts a Play returns once it has ended.
    void click(QWidget* widget);
    // Handles the window's events until the load under way has ended.
    void waitForLoad();
    // Handles the window's events until the plot shows the conversion for the next Play.
    void waitForPlot();
    // Handles the window's events until no load and no Play is running.
    void settle();
    // Handles the window's events until the board's log holds n calls.
    void waitForCalls(std::size_t n);
    // Runs body, then streams in lockstep with the window: after every block the
    // player waits at the board while the window handles its events and
    // tick(blocks accepted) runs, until tick returns false; then until no Play runs.
    void whilePlaying(const std::function<void()>& body,
                      const std::function<bool(std::size_t blocks)>& tick);
    std::vector<boardsim::CallRecord> calls(const std::string& function) const;
    QStringList viewLines(const class TLineView* view) const;

    QTemporaryDir dir_;
    QString startDir_;
    std::unique_ptr<TMainForm> form_;
    std::unique_ptr<BoxWatcher> boxes_;
    bool inLockstep_ = false;
};

std::string NumberRows(int rows, int columns);
