// The plot in the window: where it sits, and that it follows the loaded table
// and every setting without a Play.
#include "WindowFixture.h"
#include "ui/PlotView.h"

#include <QTest>

#include <set>

namespace {

// Waits until the plot shows the answer to its last request; the window asks
// once the event that changed a setting has been handled.
bool PlotCurrent(const TPlotView& plot) {
    QTest::qWait(10);
    for (int i = 0; i < 2000 && !plot.current(); ++i)
        QTest::qWait(5);
    return plot.current();
}

// One arrow key at a time with the combo focused, so every step goes through keyboard input, up or
// down until the index is reached.
void PickWithKeys(QComboBox* combo, int index) {
    combo->setFocus();
    while (combo->currentIndex() < index)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index)
        QTest::keyClick(combo, Qt::Key_Up);
}

// At the window's starting size the plot fills an exact band: below FileLabel, above GroupBox2,
// from LoadButton's left edge to PlayButton's right edge.
TEST_F(WindowTest, PlotFillsTheBandBetweenFileLabelAndDebugDisplay) {
    TPlotView* plot = form_->findChild<TPlotView*>("WavePlot");
    ASSERT_EQ(plot, form_->WavePlot);
    const QRect band = plot->geometry();
    EXPECT_EQ(band, QRect(8, 98, 534, 60));
    EXPECT_GE(band.top(), form_->FileLabel->geometry().bottom() + 1);
    EXPECT_LT(band.bottom(), form_->GroupBox2->geometry().top());
    EXPECT_EQ(band.left(), form_->LoadButton->geometry().left());
    EXPECT_EQ(band.right(), form_->PlayButton->geometry().right());
    EXPECT_EQ(plot->focusPolicy(), Qt::NoFocus); // the tab order stays the form's

    // It takes three quarters of the height the window gains.
    form_->resize(938, 540);
    EXPECT_EQ(plot->geometry(), QRect(8, 98, 734, 135));
    EXPECT_LT(plot->geometry().bottom(), form_->GroupBox2->geometry().top());
}

// Before any load there is no preview; the load's preview shares the window's own table object and
// uses its defaults of 8 channels and range 2.
TEST_F(WindowTest, PlotFollowsLoadAndEverySettingWithoutPlay) {
    writeFile("two.tsv", NumberRows(30, 2));
    EXPECT_EQ(form_->WavePlot->preview(), nullptr);
    chooseAndLoad("two.tsv");
    ASSERT_TRUE(PlotCurrent(*form_->WavePlot));
    const waveform::Preview* p = form_->WavePlot->preview();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->table.get(), form_->fileRows());
    EXPECT_EQ(p->settings.channels, 8u);
    EXPECT_EQ(p->settings.boardRange, 2);
    EXPECT_EQ(p->settings.columnRanges, (std::vector<int>{2, 2}));
    ASSERT_NE(p->buffer, nullptr);
    EXPECT_EQ(p->buffer->rows, 30u);

    // Index 1 of the channel count selector gives 2 channels.
    PickWithKeys(form_->cbNumDACs, 1);
    ASSERT_TRUE(PlotCurrent(*form_->WavePlot));
    EXPECT_EQ(form_->WavePlot->preview()->settings.channels, 2u);

    // The per-column selectors follow the pick before the plot converts.
    PickWithKeys(form_->BoardRangeCombo, 3);
    ASSERT_TRUE(PlotCurrent(*form_->WavePlot));
    p = form_->WavePlot->preview();
    EXPECT_EQ(p->settings.boardRange, 3);
    EXPECT_EQ(p->settings.columnRanges, (std::vector<int>{3, 3}));

    // Every change above converted only for the plot; no output call was made.
    EXPECT_TRUE(calls("DACOutputProcess").empty()); // nothing played

    // A load that fails empties the plot.
    typeAndLoad("missing.tsv");
    ASSERT_TRUE(PlotCurrent(*form_->WavePlot));
    ASSERT_NE(form_->WavePlot->preview(), nullptr);
    EXPECT_EQ(form_->WavePlot->preview()->table, nullptr);
}

TEST_F(WindowTest, PlotWarnsOfAHeaderRowAndACellThatStopsPlay) {
    writeFile("bad.tsv", "Time\tVolt\n0\t1\n1\tabc\n");
    chooseAndLoad("bad.tsv");
    ASSERT_TRUE(PlotCurrent(*form_->WavePlot));
    EXPECT_EQ(
        form_->WavePlot->preview()->warnings,
        (std::vector<std::string>{"line 3, column 2: 'abc' is not a valid floating point value",
                                  "line 1 holds no number: it plays as 0 V on every channel; "
                                  "Reading\u2026 (1 line left out) leaves it out"}));
    EXPECT_TRUE(form_->PlayButton->isEnabled()); // warnings only
}

// 1000 rows play in blocks of 20, so each playhead row is a multiple of 20 and its pass never goes
// down; after 3 block starts another file is loaded, and the plot must keep the playing table and
// say so in its note.
TEST_F(WindowTest, PlayheadFollowsTheBlocksOfARepeatingPlay) {
    writeFile("wave.tsv", NumberRows(1000, 2));
    writeFile("other.tsv", NumberRows(30, 3));
    chooseAndLoad("wave.tsv");
    ASSERT_TRUE(PlotCurrent(*form_->WavePlot));
    EXPECT_FALSE(form_->WavePlot->playhead());
    const waveform::Table* wave = form_->fileRows();

    std::set<std::size_t> rows;
    std::uint64_t lastPass = 0;
    bool otherLoaded = false;
    QString note;
    whilePlaying([&] { click(form_->cbForever); },
                 [&](std::size_t) {
                     QTest::qWait(40);
                     const std::optional<TPlayhead>& head = form_->WavePlot->playhead();
                     // No playhead yet: wait for the next block.
                     if (!head) return true;
                     EXPECT_EQ(head->rows, 1000u);
                     EXPECT_EQ(head->row % 20, 0u)
                         << head->row; // 1000 rows: blocks start at k x 20
                     EXPECT_GE(head->pass, lastPass);
                     lastPass = head->pass;
                     rows.insert(head->row);
                     if (rows.size() == 3 && !otherLoaded) {
                         // Another file loaded during the Play: the plot keeps the one playing.
                         chooseAndLoad("other.tsv");
                         otherLoaded = true;
                     }
                     // PlotCurrent can wait up to about 10 s inside this callback.
                     if (otherLoaded && PlotCurrent(*form_->WavePlot)) {
                         note = form_->WavePlot->note();
                         EXPECT_EQ(form_->WavePlot->preview()->table.get(), wave);
                     }
                     // Playing goes on until 6 block starts are seen and the note is set.
                     if (rows.size() < 6 || note.isEmpty()) return true;
                     form_->cbForever->setChecked(false);
                     return false;
                 });
    EXPECT_GE(rows.size(), 6u);
    EXPECT_GE(lastPass, 1u);
    EXPECT_EQ(note.toStdString(), "playing: wave.tsv - 1000 Rows, 2 Cols \u2014 loaded: "
                                  "other.tsv - 30 Rows, 3 Cols");
    // Once the Play has ended: no playhead, and the loaded table is shown.
    for (int i = 0; i < 200 && (form_->WavePlot->playhead() || !PlotCurrent(*form_->WavePlot) ||
                                form_->WavePlot->preview()->table.get() != form_->fileRows());
         ++i)
        QTest::qWait(20);
    EXPECT_FALSE(form_->WavePlot->playhead());
    EXPECT_EQ(form_->WavePlot->preview()->table.get(), form_->fileRows());
    EXPECT_EQ(form_->WavePlot->note(), "");
}

// 200 rows of 8 columns; during a Repeat the range and channel count change. The plot keeps the
// settings that stream, and ShowNextPlay switches it to the next Play's settings and back.
TEST_F(WindowTest, AMidStreamSettingsChangeLeavesThePlotOnWhatStreams) {
    writeFile("wave.tsv", NumberRows(200, 8));
    chooseAndLoad("wave.tsv");
    ASSERT_TRUE(PlotCurrent(*form_->WavePlot));
    const waveform::Preview* before = form_->WavePlot->preview();
    const std::shared_ptr<const waveform::ScanBuffer> plotted = before->buffer;
    const waveform::ConversionSettings streamed = before->settings;

    bool changed = false, toggled = false, back = false;
    QString streamNote, nextNote;
    whilePlaying([&] { click(form_->cbForever); },
                 [&](std::size_t) {
                     const auto& playing = form_->playingSource();
                     if (!playing) return true;
                     if (!changed) {
                         // Play took the plot's own conversion: nothing was converted again.
                         EXPECT_EQ(playing->codes, plotted);
                         PickWithKeys(form_->BoardRangeCombo, 3);
                         // Index 15 of the channel count selector gives the 16 channels expected
                         // below.
                         PickWithKeys(form_->cbNumDACs, 15);
                         changed = true;
                         return true;
                     }
                     if (!PlotCurrent(*form_->WavePlot)) return true;
                     if (!toggled) {
                         EXPECT_EQ(form_->WavePlot->askedTable(), playing->table.get());
                         EXPECT_EQ(form_->WavePlot->askedSettings(), streamed);
                         EXPECT_EQ(form_->WavePlot->preview()->buffer, plotted);
                         streamNote = form_->WavePlot->note();
                         form_->ShowNextPlay->setChecked(true);
                         toggled = true;
                         return true;
                     }
                     if (!back) {
                         // With ShowNextPlay checked, the plot asks for the picked range 3 and 16
                         // channels, and the note leads with the next Play.
                         EXPECT_EQ(form_->WavePlot->askedSettings().boardRange, 3);
                         EXPECT_EQ(form_->WavePlot->askedSettings().channels, 16u);
                         nextNote = form_->WavePlot->note();
                         form_->ShowNextPlay->setChecked(false);
                         back = true;
                         return true;
                     }
                     // Unchecked again, the plot is back on the settings that stream.
                     EXPECT_EQ(form_->WavePlot->askedSettings(), streamed);
                     form_->cbForever->setChecked(false);
                     return false;
                 });
    ASSERT_TRUE(back);
    EXPECT_EQ(streamNote.toStdString(),
              "playing 0-10V, 8 channels; next Play: \u00b110V, 16 channels");
    EXPECT_EQ(nextNote.toStdString(),
              "next Play: \u00b110V, 16 channels; playing 0-10V, 8 channels");
    // Once the Play has ended the plot shows what the next Play sends, and says nothing more.
    for (int i = 0; i < 200 && form_->WavePlot->askedSettings().channels != 16; ++i)
        QTest::qWait(10);
    EXPECT_EQ(form_->WavePlot->askedSettings().channels, 16u);
    EXPECT_EQ(form_->WavePlot->note(), "");
}

} // namespace

TEST_F(WindowTest, TheStripWarnsOfDataTheLoadLeftOut) {
    struct Case {
        const char* name;
        std::string content;
        const char* warning;
    };
    // The NUL file is built with an explicit length of 18 so the embedded NUL is kept:
    // "1\t2\n3\t4\0" is 8 bytes and the 10 after it are "5\n6\t7\n8\t9\n". The split literal keeps
    // "\0" from running into the digit 5 as a longer escape. In cut.tsv the last line "5" has one
    // cell and no line break.
    const Case cases[] = {
        {"nul.tsv",
         std::string("1\t2\n3\t4\0"
                     "5\n6\t7\n8\t9\n",
                     18),
         "line 2 ends at a NUL byte: the 10 bytes after it are not read"},
        {"cut.tsv", "1\t2\n3\t4\n5",
         "line 3 ends without a line break after 1 of the 2 cells of the line before: the file "
         "may have been cut off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.name, c.content);
        chooseAndLoad(c.name);
        ASSERT_TRUE(PlotCurrent(*form_->WavePlot));
        // The strip is joined line by line into the failure message.
        EXPECT_TRUE(form_->WavePlot->stripText().contains(QString::fromLatin1(c.warning)))
            << form_->WavePlot->stripText().join('\n').toStdString();
    }
}
