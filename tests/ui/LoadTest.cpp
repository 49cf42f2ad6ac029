// Choosing and loading a table: the summary, the file view, Play, and what a
// failed load leaves behind.
#include "WindowFixture.h"

#include "ui/LineView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

// Line endings of three kinds: CRLF, a bare LF and a trailing bare CR. The header and three data
// lines count as 4 rows of 3 columns.
const std::string kWave = "Time,Ch1,Ch2\r\n0,1.5,-2\r\n0.001,2.5,3\n0.002,5,10\r";

} // namespace

TEST_F(WindowTest, LoadShowsSummaryFileTextAndEnablesPlay) {
    writeFile("wave.tsv", kWave);
    chooseAndLoad("wave.tsv");
    EXPECT_EQ(form_->FileLabel->text(), "wave.tsv - 4 Rows, 3 Cols");
    ASSERT_NE(form_->fileRows(), nullptr);
    EXPECT_EQ(form_->fileRows()->rowCount(), 4u);
    // Commas became tabs; the line breaks of every kind are gone.
    EXPECT_EQ(viewLines(form_->FileDataMemo),
              (QStringList{"Time\tCh1\tCh2", "0\t1.5\t-2", "0.001\t2.5\t3", "0.002\t5\t10"}));
    EXPECT_TRUE(form_->PlayButton->isEnabled());
    ASSERT_EQ(form_->colRanges().size(), 3u);
    // Loading alone leaves the board's call log empty; only Play writes to it.
    EXPECT_TRUE(boxes_->boxes().empty());
    EXPECT_TRUE(boardsim::CallLog().empty());
}

TEST_F(WindowTest, FileViewKeepsItsTextWhenShowFileDataIsClear) {
    writeFile("a.tsv", "1\t2\n");
    writeFile("b.tsv", "3\t4\n5\t6\n");
    chooseAndLoad("a.tsv");
    // Clearing Show file data means a later load changes the summary but not the view, which keeps
    // a.tsv's one line.
    click(form_->cbDisplayFile);
    ASSERT_FALSE(form_->cbDisplayFile->isChecked());
    chooseAndLoad("b.tsv");
    EXPECT_EQ(form_->FileLabel->text(), "b.tsv - 2 Rows, 2 Cols");
    EXPECT_EQ(viewLines(form_->FileDataMemo), QStringList{"1\t2"});
}

TEST_F(WindowTest, FailedLoadSaysWhyAndDropsTheTable) {
    struct Case {
        const char* name;
        bool exists;
        std::string content;
        const char* reason;
    };
    // A directory is made under this name so that opening it fails with "is a directory"; its case
    // has exists false so writeFile does not touch it.
    QDir().mkdir("folder.tsv");
    const Case cases[] = {
        {"missing.tsv", false, "", "No such file or directory"},
        {"empty.tsv", true, "", "holds no lines"},
        {"nul.tsv", true,
         std::string("\0"
                     "1\t2\n",
                     5),
         "holds no lines"},
        {"folder.tsv", false, "", "is a directory"},
    };
    writeFile("good.tsv", "1\t2\t3\n4\t5\t6\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.exists) writeFile(c.name, c.content);
        // Each case first loads a good table, so the failure has a table and an enabled Play to
        // take away.
        chooseAndLoad("good.tsv");
        ASSERT_TRUE(form_->PlayButton->isEnabled());
        typeAndLoad(c.name);
        const QString label = form_->FileLabel->text();
        EXPECT_TRUE(label.startsWith(QString::fromLatin1(c.name) + " - ")) << label.toStdString();
        EXPECT_TRUE(label.contains(QString::fromLatin1(c.reason))) << label.toStdString();
        // The reason stays on the single line of the summary.
        EXPECT_FALSE(label.contains('\n'));
        EXPECT_EQ(form_->fileRows(), nullptr);
        EXPECT_FALSE(form_->PlayButton->isEnabled());
        // A failed load leaves the per-channel panel as the last good load built it.
        EXPECT_EQ(form_->colRanges().size(), 3u);
        // ... but nothing of the last good file's text.
        EXPECT_EQ(viewLines(form_->FileDataMemo), QStringList{});
    }
    EXPECT_TRUE(boxes_->boxes().empty());
}

TEST_F(WindowTest, TheMaskInTheEditBoxChangesNothing) {
    // The mask with no file chosen loads nothing: the summary stays blank and Play stays off.
    typeAndLoad("*.tsv");
    EXPECT_EQ(form_->FileLabel->text(), "");
    EXPECT_FALSE(form_->PlayButton->isEnabled());

    writeFile("wave.tsv", kWave);
    chooseAndLoad("wave.tsv");
    const waveform::Table* loaded = form_->fileRows();
    // With no item selected the box holds only the mask, and Load with it keeps the same table
    // object, as the pointer check below shows.
    form_->MainFileList->clearSelection();
    ASSERT_EQ(form_->MainFileEdit->text(), "*.tsv");
    click(form_->LoadButton);
    EXPECT_EQ(form_->fileRows(), loaded);
    EXPECT_EQ(form_->FileLabel->text(), "wave.tsv - 4 Rows, 3 Cols");
    EXPECT_TRUE(form_->PlayButton->isEnabled());
}

TEST_F(WindowTest, AnotherMaskIsTriedAsAFileName) {
    writeFile("wave.tsv", kWave);
    chooseAndLoad("wave.tsv");
    // A mask other than the chooser's is tried as a file name; no such file exists, so the table
    // is dropped.
    typeAndLoad("*.csv");
    EXPECT_EQ(form_->fileRows(), nullptr);
    EXPECT_FALSE(form_->PlayButton->isEnabled());
    EXPECT_TRUE(form_->FileLabel->text().startsWith("*.csv - "));
}

TEST_F(WindowTest, FileChooserListsTablesAndEntersDirectories) {
    QDir().mkdir("sub");
    writeFile("top.tsv", "1\n");
    writeFile("notes.txt", "x\n");
    writeFile("sub/inner.tsv", "7\t8\n");
    QStringList files;
    for (int i = 0; i < form_->MainFileList->count(); ++i)
        files << form_->MainFileList->item(i)->text();
    // Only names that match the mask are listed: notes.txt is left out, and sub appears in the
    // directory list instead.
    EXPECT_EQ(files, QStringList{"top.tsv"});
    EXPECT_GT(form_->MainDriveCombo->count(), 0);
    EXPECT_GE(form_->MainDriveCombo->currentIndex(), 0);

    const QList<QListWidgetItem*> sub = form_->MainDirList->findItems("sub", Qt::MatchEndsWith);
    ASSERT_EQ(sub.size(), 1);
    // Activating the item enters the directory: the process's current directory moves, the file
    // list is rebuilt and the mask comes back.
    emit form_->MainDirList->itemActivated(sub.first());
    EXPECT_EQ(QDir::currentPath(), QDir(dir_.path()).filePath("sub"));
    ASSERT_EQ(form_->MainFileList->count(), 1);
    EXPECT_EQ(form_->MainFileList->item(0)->text(), "inner.tsv");
    EXPECT_EQ(form_->MainFileEdit->text(), "*.tsv");

    // The directory list shows the way up: entering an ancestor goes back.
    const QString parent = QDir(dir_.path()).dirName();
    const QList<QListWidgetItem*> up = form_->MainDirList->findItems(parent, Qt::MatchEndsWith);
    ASSERT_FALSE(up.isEmpty());
    emit form_->MainDirList->itemActivated(up.first());
    EXPECT_EQ(QDir::currentPath(), QDir(dir_.path()).absolutePath());
}

TEST_F(WindowTest, DoubleClickOnAFileLoadsIt) {
    writeFile("wave.tsv", kWave);
    QListWidgetItem* item = form_->MainFileList->findItems("wave.tsv", Qt::MatchExactly).first();
    QCoreApplication::processEvents(); // the list lays its items out when events run
    const QRect r = form_->MainFileList->visualItemRect(item);
    ASSERT_TRUE(form_->MainFileList->viewport()->rect().contains(r.center()));
    // A real double-click is a click followed by the double-click.
    QTest::mouseClick(form_->MainFileList->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(form_->MainFileEdit->text(), "wave.tsv");
    EXPECT_EQ(form_->FileLabel->text(), "");
    // The single click only put the name in the box and loaded nothing; the double-click loads it.
    QTest::mouseDClick(form_->MainFileList->viewport(), Qt::LeftButton, {}, r.center());
    waitForLoad();
    EXPECT_EQ(form_->FileLabel->text(), "wave.tsv - 4 Rows, 3 Cols");
    EXPECT_TRUE(form_->PlayButton->isEnabled());
}

TEST_F(WindowTest, MillionsOfRowsShowInTheFileView) {
    constexpr std::size_t kRows = 1'400'000;
    std::string text;
    // Each row is exactly 4 bytes, "1\t2\n" or "3\t4\n".
    text.reserve(kRows * 4);
    for (std::size_t r = 0; r < kRows; ++r)
        text += r % 2 ? "1\t2\n" : "3\t4\n";
    writeFile("big.tsv", text);
    chooseAndLoad("big.tsv");
    EXPECT_EQ(form_->FileLabel->text(), "big.tsv - 1400000 Rows, 2 Cols");
    const TLineView* view = form_->FileDataMemo;
    EXPECT_EQ(view->lines().lineCount(), kRows);
    EXPECT_EQ(view->lines().line(kRows - 1), "1\t2");
    const int visible = view->viewport()->height() / view->fontMetrics().lineSpacing();
    // The same scroll rule as the view's own test: rows less the lines that fit whole.
    EXPECT_EQ(view->verticalScrollBar()->maximum(), static_cast<int>(kRows) - visible);
}

TEST_F(WindowTest, ChoosingAFileSystemEntersItsRoot) {
    const int root = form_->MainDriveCombo->findText("/");
    ASSERT_GE(root, 0);
    // Activating the root entry enters "/": it is selected as the first directory item, and the
    // box is reset to the mask.
    emit form_->MainDriveCombo->activated(root);
    EXPECT_EQ(QDir::currentPath(), "/");
    EXPECT_EQ(form_->MainDriveCombo->currentIndex(), root);
    ASSERT_GT(form_->MainDirList->count(), 0);
    EXPECT_EQ(form_->MainDirList->item(0)->text(), "/");
    EXPECT_EQ(form_->MainDirList->currentRow(), 0);
    EXPECT_EQ(form_->MainFileEdit->text(), "*.tsv");
}
