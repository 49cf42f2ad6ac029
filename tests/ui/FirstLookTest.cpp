// The window as a newcomer meets it: it opens large enough for a readable
// plot, the reading bar takes a row of its own under the plot, what the window
// keeps between launches comes back (and the board settings do not), Ctrl+O
// opens the desktop's dialog, Esc ends a repeating stream, and the plot in a
// window of its own leaves a way back.
#include "WindowFixture.h"

#include "ui/FormReading.h"
#include "ui/LineView.h"
#include "ui/PlotView.h"
#include "ui/ReadingBar.h"
#include "ui/RecentFiles.h"
#include "ui/RowSplitter.h"
#include "ui/WindowSettings.h"
#include "ui/WindowSize.h"

#include <QDir>
#include <QSettings>
#include <QTest>

#include <string>

namespace {

const QSize kFrame(16, 39);
const QSize kDesign(738, 440);

// A recording with a header line and a time column: the reading bar offers a
// hint and the time column's uses, two rows of it.
std::string TimedRecording() {
    std::string text = "Time\tVolt\n";
    for (int r = 0; r < 200; ++r)
        text += std::to_string(r * 0.001) + "\t" + std::to_string(r % 10) + "\n";
    return text;
}

class FirstLookTest : public WindowTest {
protected:
    TReadingBar& bar() const { return form_->reading().bar(); }
};

TEST(OpeningSize, ReadableWhereTheScreenAllowsNeverBelowTheDesign) {
    struct Case {
        QSize available;
        QSize expected;
    } const cases[] = {
        {{1680, 1010}, {1060, 720}}, // 1680 x 1050 under a 40-pixel panel
        {{1600, 1000}, {1060, 720}}, {{1024, 740}, {1008, 701}}, // bounded by the screen
        {{800, 560}, {784, 521}},    {{600, 400}, kDesign}, // a screen too small: the design size
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpeningSize(c.available, kFrame), c.expected) << c.available.width();
}

TEST_F(FirstLookTest, PlotGetsTwoHundredPixelsAndTheReadingBarCoversNoneOfIt) {
    writeFile("timed.tsv", TimedRecording());
    chooseAndLoad("timed.tsv");
    ASSERT_TRUE(bar().isVisible());
    ASSERT_TRUE(bar().TimeLabel->isVisible());
    const QSize opening = OpeningSize({1680, 1010}, kFrame);
    for (const QSize size :
         {opening, kDesign, QSize(900, 600), QSize(1600, 1000), QSize(740, 1000)}) {
        form_->resize(size);
        const QRect plot = form_->WavePlot->geometry();
        const QRect hint = bar().geometry();
        EXPECT_EQ(bar().parentWidget(), form_->WavePlot->parentWidget());
        EXPECT_FALSE(plot.intersects(hint)) << size.width() << " x " << size.height();
        // The bar sits right under the plot, as wide, and the debug views stay below both.
        EXPECT_EQ(hint.top(), plot.bottom() + 1);
        EXPECT_EQ(hint.left(), plot.left());
        EXPECT_EQ(hint.width(), plot.width());
        EXPECT_LT(hint.bottom(), form_->PlotSplitter->y());
        if (size == opening) {
            EXPECT_GE(plot.height(), 200);
        }
    }
    // Closed, it gives its row back to the plot.
    form_->resize(opening);
    const int withBar = form_->WavePlot->height();
    const int barHeight = bar().height();
    click(bar().CloseButton);
    EXPECT_EQ(form_->WavePlot->height(), withBar + barHeight);
}

TEST_F(FirstLookTest, LongHintKeepsItsRowAndShowsWholeInTheTooltip) {
    writeFile("timed.tsv", TimedRecording());
    chooseAndLoad("timed.tsv");
    ASSERT_TRUE(bar().HintLabel->isVisible());
    const int wideHeight = bar().height();
    const QString hint = bar().HintLabel->text();
    EXPECT_EQ(bar().HintLabel->toolTip(), hint);
    // At the design width the hint is wider than its room: it is shortened, not wrapped.
    EXPECT_GT(bar().HintLabel->fontMetrics().horizontalAdvance(hint),
              bar().HintLabel->contentsRect().width());
    EXPECT_EQ(bar().height(), wideHeight);
    EXPECT_EQ(bar().HintLabel->height(), bar().TimeLabel->height());
}

TEST_F(FirstLookTest, SettingsComeBackAtTheNextLaunchButTheBoardStartsAtItsDefaults) {
    QTemporaryDir store;
    ASSERT_TRUE(store.isValid());
    const QString file = store.filePath(QStringLiteral("pellorin.ini"));
    ASSERT_TRUE(QDir().mkdir(dir_.filePath(QStringLiteral("tables"))));
    ASSERT_TRUE(form_->enterFolder(dir_.filePath(QStringLiteral("tables")).toStdString()));
    writeFile("a.tsv", NumberRows(30, 2));
    chooseAndLoad("a.tsv");
    ASSERT_NE(form_->fileRows(), nullptr);
    form_->resize(1000, 700);
    form_->setPaneWidths(230, 150);
    form_->setPlotDelta(-40);
    form_->BoardRangeCombo->setCurrentIndex(3);
    form_->cbNumDACs->setCurrentIndex(1);
    form_->tbHz->setValue(4096);
    {
        QSettings settings(file, QSettings::IniFormat);
        SaveWindow(*form_, settings);
    }
    const QString folder = QDir::currentPath();
    QDir::setCurrent(dir_.path());

    TMainForm next;
    {
        const QSettings settings(file, QSettings::IniFormat);
        RestoreWindow(next, settings);
    }
    next.SetDefaults();
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    EXPECT_EQ(next.size(), QSize(1000, 700));
    EXPECT_EQ(next.FileGroup->width(), 230);
    EXPECT_EQ(next.CountDataMemo->width(), 150);
    EXPECT_EQ(next.plotDelta(), -40);
    EXPECT_EQ(QDir::currentPath(), folder);
    EXPECT_EQ(next.MainFileList->findItems("a.tsv", Qt::MatchExactly).size(), 1);
    EXPECT_EQ(next.recentFiles().files(), QStringList{QDir(folder).filePath("a.tsv")});
    // The board settings are the defaults, not those of the last launch.
    EXPECT_EQ(next.BoardRangeCombo->currentIndex(), 2);
    EXPECT_EQ(next.cbNumDACs->currentIndex(), 7);
    EXPECT_EQ(next.tbHz->value(), 1000);
    EXPECT_FALSE(next.cbForever->isChecked());
    EXPECT_EQ(next.fileRows(), nullptr); // no table is loaded by itself
}

TEST_F(FirstLookTest, RecentFilesKeepTheLastTenNewestFirst) {
    for (int i = 0; i < 12; ++i)
        writeFile(QStringLiteral("t%1.tsv").arg(i), NumberRows(25, 1));
    for (int i = 0; i < 12; ++i)
        chooseAndLoad(QStringLiteral("t%1.tsv").arg(i));
    chooseAndLoad("t5.tsv");    // again: moves to the front, not listed twice
    typeAndLoad("missing.tsv"); // a failed load is no recent file
    const QStringList files = form_->recentFiles().files();
    ASSERT_EQ(files.size(), 10);
    EXPECT_EQ(files.front(), QDir::current().filePath("t5.tsv"));
    EXPECT_EQ(files[1], QDir::current().filePath("t11.tsv"));
    EXPECT_EQ(files.back(), QDir::current().filePath("t2.tsv"));
    EXPECT_FALSE(files.contains(QDir::current().filePath("t1.tsv")));
    EXPECT_EQ(files.count(QDir::current().filePath("t5.tsv")), 1);
    EXPECT_TRUE(form_->recentFiles().ListAction->isEnabled());
}

TEST_F(FirstLookTest, CtrlOLoadsTheChosenFileAsATypedNameWould) {
    ASSERT_TRUE(QDir().mkdir(dir_.filePath(QStringLiteral("elsewhere"))));
    QFile table(dir_.filePath(QStringLiteral("elsewhere/data.csv")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(NumberRows(40, 3).c_str());
    table.close();
    QString askedIn;
    QString answer = table.fileName();
    form_->setFileDialog([&](QWidget* parent, const QString& folder) {
        EXPECT_EQ(parent, form_.get());
        askedIn = folder;
        return answer;
    });
    EXPECT_EQ(form_->OpenAction->shortcut(), QKeySequence(QKeySequence::Open));
    form_->OpenAction->trigger();
    settle();
    EXPECT_EQ(askedIn, dir_.path());
    ASSERT_NE(form_->fileRows(), nullptr);
    EXPECT_EQ(form_->fileRows()->rowCount(), 40u);
    EXPECT_EQ(form_->MainFileEdit->text(), "data.csv");
    EXPECT_EQ(QDir::currentPath(), dir_.filePath("elsewhere"));
    EXPECT_TRUE(form_->PlayButton->isEnabled());
    // Cancelled: the table stays.
    answer.clear();
    form_->OpenAction->trigger();
    settle();
    ASSERT_NE(form_->fileRows(), nullptr);
    EXPECT_EQ(form_->fileRows()->rowCount(), 40u);
}

TEST_F(FirstLookTest, EscClearsRepeatWhileAStreamRuns) {
    writeFile("t.tsv", NumberRows(60, 2));
    chooseAndLoad("t.tsv");
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    std::size_t blocksAtEsc = 0;
    bool stillRepeating = false;
    whilePlaying([&] { click(form_->cbForever); },
                 [&](std::size_t blocks) {
                     if (blocks < 3) return true;
                     if (blocksAtEsc == 0) {
                         blocksAtEsc = blocks;
                         QTest::keyClick(form_->PlayButton, Qt::Key_Escape);
                     }
                     // A few blocks more at most, so that a failure cannot keep it streaming.
                     stillRepeating = form_->cbForever->isChecked();
                     if (stillRepeating && blocks < blocksAtEsc + 5) return true;
                     form_->cbForever->setChecked(false);
                     return false;
                 });
    EXPECT_FALSE(stillRepeating);
    EXPECT_FALSE(form_->cbForever->isChecked());
    EXPECT_FALSE(form_->playing());
    EXPECT_LE(calls("DACOutputProcess").size(), blocksAtEsc + 1);
    EXPECT_TRUE(form_->isVisible()); // Esc ends the stream, not the window
}

TEST_F(FirstLookTest, PlotInItsOwnWindowLeavesANoteWithAWayBack) {
    form_->resize(900, 600);
    const QRect band = form_->WavePlot->geometry();
    form_->ShowPlotAlone(true);
    ASSERT_TRUE(form_->PlotAwayNote->isVisible());
    EXPECT_EQ(form_->PlotAwayNote->geometry(), band);
    click(form_->PlotBackButton);
    EXPECT_FALSE(form_->plotAlone());
    EXPECT_FALSE(form_->PlotAwayNote->isVisible());
    EXPECT_EQ(form_->WavePlot->parentWidget(), form_->MainPanel);
    EXPECT_EQ(form_->WavePlot->geometry(), band);
}

} // namespace
