// A load runs on a thread of its own: the window answers at once, says what it
// reads and how far, and Cancel or Esc stops it; until it has ended Play stays
// disabled. Each case looks at the window before the load's end reaches it.
#include "WindowFixture.h"

#include "ui/FormLoading.h"
#include "ui/LoadProgressText.h"
#include "ui/PlotView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <string>

namespace {

// Large enough that its load is still reading when the test acts.
std::string LargeTable() {
    return NumberRows(400'000, 4);
}

class BackgroundLoad : public WindowTest {
protected:
    // A small table loaded, then Load pressed on a large one, still read when this returns.
    void loadLargeAfterSmall() {
        writeFile("old.tsv", "1\t2\n3\t4\n");
        writeFile("big.tsv", LargeTable());
        chooseAndLoad("old.tsv");
        ASSERT_TRUE(form_->PlayButton->isEnabled());
        form_->MainFileEdit->setText("big.tsv");
        QTest::mouseClick(form_->LoadButton, Qt::LeftButton);
        ASSERT_TRUE(form_->loading());
    }
    void loadAndCancel(const std::function<void()>& stop) {
        loadLargeAfterSmall();
        stop();
        EXPECT_FALSE(form_->loading());
        settle();
    }
};

TEST_F(BackgroundLoad, LoadReturnsAtOnceWithPlayDisabledAndSaysHowFarItIs) {
    loadLargeAfterSmall();
    // The table before is gone and Play waits for the new one.
    EXPECT_EQ(form_->fileRows(), nullptr);
    EXPECT_FALSE(form_->PlayButton->isEnabled());
    EXPECT_TRUE(form_->FileLabel->text().startsWith("big.tsv - "))
        << form_->FileLabel->text().toStdString();
    EXPECT_EQ(form_->WavePlot->emptyText(), form_->FileLabel->text());
    EXPECT_FALSE(form_->loads().CancelLoadButton->isHidden());
    // A click on Play while the load runs sends nothing.
    QTest::mouseClick(form_->PlayButton, Qt::LeftButton);
    EXPECT_FALSE(form_->playing());

    waitForLoad();
    EXPECT_EQ(form_->FileLabel->text(), "big.tsv - 400000 Rows, 4 Cols");
    EXPECT_TRUE(form_->PlayButton->isEnabled());
    EXPECT_TRUE(form_->loads().CancelLoadButton->isHidden());
    EXPECT_EQ(form_->WavePlot->emptyText().startsWith("big.tsv"), false);
    EXPECT_TRUE(boardsim::CallLog().empty());
}

TEST_F(BackgroundLoad, CancelStopsTheLoadAsAFailedLoadEnds) {
    loadAndCancel([&] { QTest::mouseClick(form_->loads().CancelLoadButton, Qt::LeftButton); });
    EXPECT_EQ(form_->FileLabel->text(), "big.tsv - load cancelled");
    EXPECT_EQ(form_->fileRows(), nullptr);
    EXPECT_FALSE(form_->PlayButton->isEnabled());
    EXPECT_TRUE(form_->loads().CancelLoadButton->isHidden());
    // The load's end, had it come, would have been shown by now.
    QTest::qWait(300);
    EXPECT_EQ(form_->FileLabel->text(), "big.tsv - load cancelled");
    EXPECT_EQ(form_->fileRows(), nullptr);
    EXPECT_TRUE(boxes_->boxes().empty());
}

// The load has ended on its thread, but its end still waits in the window's
// queue when Cancel is pressed: the window keeps what the user asked for.
TEST_F(BackgroundLoad, ACancelBeatsALoadWhoseEndHasNotReachedTheWindow) {
    writeFile("t.tsv", "1\t2\n3\t4\n");
    form_->MainFileEdit->setText("t.tsv");
    QTest::mouseClick(form_->LoadButton, Qt::LeftButton);
    QThread::msleep(300); // no events: the end stays queued
    ASSERT_TRUE(form_->loading());
    QTest::mouseClick(form_->loads().CancelLoadButton, Qt::LeftButton);
    QTest::qWait(100);
    EXPECT_EQ(form_->FileLabel->text(), "t.tsv - load cancelled");
    EXPECT_EQ(form_->fileRows(), nullptr);
    EXPECT_FALSE(form_->PlayButton->isEnabled());
}

TEST_F(BackgroundLoad, EscStopsTheLoadAndLeavesTheRestAsItWas) {
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    loadAndCancel([&] { QTest::keyClick(form_->LoadButton, Qt::Key_Escape); });
    EXPECT_EQ(form_->FileLabel->text(), "big.tsv - load cancelled");
    EXPECT_FALSE(form_->PlayButton->isEnabled());
    EXPECT_EQ(form_->MainFileEdit->text(), "big.tsv");
    // Loaded again, it loads whole.
    click(form_->LoadButton);
    EXPECT_EQ(form_->FileLabel->text(), "big.tsv - 400000 Rows, 4 Cols");
    EXPECT_TRUE(form_->PlayButton->isEnabled());
}

TEST_F(BackgroundLoad, ANewLoadStopsTheOneUnderWay) {
    writeFile("big.tsv", LargeTable());
    writeFile("small.tsv", "1\t2\t3\n4\t5\t6\n");
    form_->MainFileEdit->setText("big.tsv");
    QTest::mouseClick(form_->LoadButton, Qt::LeftButton);
    ASSERT_TRUE(form_->loading());
    chooseAndLoad("small.tsv");
    EXPECT_FALSE(form_->loading());
    EXPECT_EQ(form_->FileLabel->text(), "small.tsv - 2 Rows, 3 Cols");
    ASSERT_NE(form_->fileRows(), nullptr);
    EXPECT_EQ(form_->fileRows()->rowCount(), 2u);
    EXPECT_EQ(viewLines(form_->FileDataMemo), (QStringList{"1\t2\t3", "4\t5\t6"}));
    // The large table's end never replaces the small one.
    QTest::qWait(300);
    EXPECT_EQ(form_->FileLabel->text(), "small.tsv - 2 Rows, 3 Cols");
    EXPECT_EQ(form_->fileRows()->rowCount(), 2u);
}

TEST_F(BackgroundLoad, AFailedLoadSaysWhyOnceItHasEnded) {
    form_->MainFileEdit->setText("missing.tsv");
    QTest::mouseClick(form_->LoadButton, Qt::LeftButton);
    EXPECT_TRUE(form_->loading());
    waitForLoad();
    EXPECT_EQ(form_->FileLabel->text(), "missing.tsv - cannot open: No such file or directory");
    EXPECT_FALSE(form_->PlayButton->isEnabled());
    EXPECT_TRUE(form_->loads().CancelLoadButton->isHidden());
}

TEST_F(BackgroundLoad, TheWindowClosesWhileALoadRuns) {
    writeFile("big.tsv", LargeTable());
    form_->MainFileEdit->setText("big.tsv");
    QTest::mouseClick(form_->LoadButton, Qt::LeftButton);
    ASSERT_TRUE(form_->loading());
    EXPECT_TRUE(form_->close());
    EXPECT_FALSE(form_->loading());
    // Its thread is stopped and joined with the window.
    form_.reset();
    QCoreApplication::processEvents();
}

struct ProgressCase {
    waveform::LoadFigures figures;
    const char* text;
};

TEST(LoadProgressText, SaysBytesOfTheSizeThenRowsWithAPercentage) {
    const ProgressCase cases[] = {
        {{0, 0, 0, 0}, "w.tsv - 0 bytes read"},
        {{2'000, 1'000, 0, 0}, "w.tsv - 1.00 kB of 2.00 kB read (25%)"},
        {{1'180'000'000, 640'000'000, 0, 0}, "w.tsv - 640 MB of 1.18 GB read (27%)"},
        {{1'180'000'000, 1'180'000'000, 590'000'000, 4'200'000},
         "w.tsv - 1.18 GB read, 4,200,000 rows (75%)"},
        {{1'000, 1'000, 1'000, 12}, "w.tsv - 1.00 kB read, 12 rows (100%)"},
        // Without a size (a file that says 0 bytes): what has come so far.
        {{0, 40'000'000, 0, 0}, "w.tsv - 40.0 MB read"},
        {{0, 40'000'000, 20'000'000, 300'000}, "w.tsv - 40.0 MB read, 300,000 rows"},
        {{0, 999'960, 0, 0}, "w.tsv - 1.00 MB read"},
        {{0, 1, 0, 0}, "w.tsv - 1 byte read"},
    };
    for (const ProgressCase& c : cases)
        EXPECT_EQ(LoadProgressText("w.tsv", c.figures), c.text);
}

} // namespace
