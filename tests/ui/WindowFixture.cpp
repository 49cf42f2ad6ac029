/*
 * Supplies the shared steps of the window tests. Each test gets a new main form in a temporary
 * current directory, on a reset simulated board whose calls are logged, while a BoxWatcher polls
 * every 5 ms and answers any visible message box. Helpers write files and load them through the
 * file list or the edit box. Each wait drives the event loop in short slices against a time limit,
 * so a stuck load or Play fails an assertion instead of hanging. whilePlaying puts click into
 * lockstep mode, where the board holds each block until the test has looked at the window.
 */
#include "WindowFixture.h"

#include "ui/LineView.h"
#include "ui/PlotView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>

// The timer is a member, so polling ends with the watcher; a modal box's own event loop still
// fires it, so a box opened with exec is found while it waits.
BoxWatcher::BoxWatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(5);
}

void BoxWatcher::poll() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        // Everything is read before done() hides the box; owned records whether a parent window
        // was given.
        boxes_.push_back({box->icon(), box->windowTitle(), box->text(),
                          box->parentWidget() != nullptr, box->textFormat()});
        // done(Ok) ends the box with Ok as its result, whatever buttons it offers, so the code
        // that opened it carries on.
        box->done(QMessageBox::Ok);
    }
}

void WindowTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    // The start directory is kept for TearDown; from here on writeFile puts its files into dir_.
    startDir_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    boardsim::Reset();
    boardsim::SetLogCalls(true);
    // The watcher exists before the form is built, shown and waited for, so boxes raised by those
    // steps are answered too.
    boxes_ = std::make_unique<BoxWatcher>();
    form_ = std::make_unique<TMainForm>();
    form_->SetDefaults();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    // The tests place controls at the design size; the size the window opens
    // at has its own tests.
    form_->resize(738, 440);
}

void WindowTest::TearDown() {
    // A player held at the board's gate could not stop.
    boardsim::SetBlockGate(false);
    form_.reset();
    boxes_.reset();
    // The directory is restored only after the form is gone; dir_ itself is removed with the
    // fixture.
    QDir::setCurrent(startDir_);
}

void WindowTest::writeFile(const QString& name, const std::string& content) {
    QFile f(QDir::current().filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content.data(), static_cast<qint64>(content.size()));
    f.close();
    // The chooser lists the directory again when it is chosen again.
    QListWidgetItem* here = form_->MainDirList->currentItem();
    // An ASSERT in a void helper returns from the helper only; the calling test goes on unless it
    // checks for a fatal failure.
    ASSERT_NE(here, nullptr);
    emit form_->MainDirList->itemActivated(here);
}

void WindowTest::chooseAndLoad(const QString& name) {
    const QList<QListWidgetItem*> found = form_->MainFileList->findItems(name, Qt::MatchExactly);
    // Exactly one exact match is required; a name listed twice or not at all stops the helper
    // here.
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    form_->MainFileList->clearSelection();
    form_->MainFileList->setCurrentItem(found.first());
    // Setting the current item must have put the same name into the edit box before Load is
    // pressed.
    ASSERT_EQ(form_->MainFileEdit->text(), name);
    click(form_->LoadButton);
    waitForLoad(); // also while a Play streams in lockstep
}

void WindowTest::typeAndLoad(const QString& name) {
    form_->MainFileEdit->clear();
    QTest::keyClicks(form_->MainFileEdit, name);
    click(form_->LoadButton);
    waitForLoad(); // also while a Play streams in lockstep
}

void WindowTest::click(QWidget* widget) {
    // The press lands at x 8 and half the height; for a 30-pixel-high button that is (8, 15).
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, widget->height() / 2));
    // In lockstep the Play is not waited for here, because only the whilePlaying loop releases its
    // blocks; settling would spin until the 120 s limit.
    if (!inLockstep_) settle();
}

void WindowTest::waitForLoad() {
    QElapsedTimer waited;
    waited.start();
    QCoreApplication::processEvents();
    // Polls in 5 ms slices plus a 0.2 ms sleep for at most 120 s; testing form_ keeps a reset form
    // from being dereferenced.
    while (form_ && form_->loading() && waited.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    ASSERT_FALSE(form_ && form_->loading()) << "the load never ended";
}

void WindowTest::waitForPlot() {
    const TPlotView& plot = *form_->WavePlot;
    QElapsedTimer waited;
    waited.start();
    // Waits up to 10 s but asserts nothing on timeout, so the caller must check the plot itself.
    while (!(plot.current() && plot.preview() && plot.preview()->buffer &&
             plot.preview()->settings == form_->nextPlay().settings) &&
           waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void WindowTest::settle() {
    waitForLoad();
    QElapsedTimer waited;
    waited.start();
    QCoreApplication::processEvents();
    while (form_ && form_->playing() && waited.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    ASSERT_FALSE(form_ && form_->playing()) << "the Play never ended";
}

void WindowTest::waitForCalls(std::size_t n) {
    QElapsedTimer waited;
    waited.start();
    // Like waitForPlot, this gives up after 30 s without asserting; the caller compares the log.
    while (boardsim::CallLog().size() < n && waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

void WindowTest::whilePlaying(const std::function<void()>& body,
                              const std::function<bool(std::size_t)>& tick) {
    // The gate closes before body runs, so even the first block of a Play that body starts is
    // held.
    boardsim::SetBlockGate(true);
    inLockstep_ = true;
    body();
    bool done = false;
    QElapsedTimer waited;
    waited.start();
    while (form_->playing() && waited.elapsed() < 120000) {
        QCoreApplication::processEvents();
        // With no block held yet, the loop returns to events and checks playing() again.
        if (!boardsim::WaitForHeldBlock(1)) continue;
        // What the player reported before this block is queued by now.
        QCoreApplication::processEvents();
        // Once tick returns false it is not called again, but blocks are still released one by one
        // until the Play ends.
        if (!done && !tick(boardsim::GetCounters().blocks)) done = true;
        boardsim::ReleaseBlock();
    }
    // Lockstep ends before the gate opens, so the final settle waits for the Play in the usual
    // way.
    inLockstep_ = false;
    boardsim::SetBlockGate(false);
    settle();
}

std::vector<boardsim::CallRecord> WindowTest::calls(const std::string& function) const {
    std::vector<boardsim::CallRecord> out;
    for (const boardsim::CallRecord& r : boardsim::CallLog())
        if (r.function == function) out.push_back(r);
    return out;
}

QStringList WindowTest::viewLines(const TLineView* view) const {
    QStringList out;
    const TLineSource& lines = view->lines();
    for (std::size_t i = 0; i < lines.lineCount(); ++i)
        out << lines.line(i);
    return out;
}

// Each cell is (row + column) mod 10, tab-separated, with CR LF line ends; NumberRows(2, 3) gives
// "0\t1\t2\r\n1\t2\t3\r\n".
std::string NumberRows(int rows, int columns) {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c) text += '\t';
            text += std::to_string((r + c) % 10);
        }
        text += "\r\n";
    }
    return text;
}
