// Play, repeat, closing while repeating, the buffer buttons and the failures
// that end in message boxes, all on the simulated board.
#include "WindowFixture.h"

#include "ui/LineView.h"
#include "ui/PlayController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>

// No table is loaded, so Play stays disabled while each buffer button sends exactly one
// GenericVendorWrite whose third argument is the button's value, and the simulated board records
// that value as its buffer depth.
TEST_F(WindowTest, BufferButtonsSendTheirRequests) {
    struct Case {
        // A pointer to member lets one loop click each of the three buttons through form_.
        QPushButton* TMainForm::*button;
        std::uint64_t value;
    };
    const Case cases[] = {{&TMainForm::BufDepthButton, 19},
                          {&TMainForm::BufDepth256Button, 255},
                          {&TMainForm::BufDepth1Button, 1}};
    for (const Case& c : cases) {
        boardsim::ClearCallLog();
        // Each button is checked separately: the log is cleared first, so the single logged call
        // belongs to this click.
        click((*form_).*c.button);
        waitForCalls(1);
        const auto log = boardsim::CallLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].function, "GenericVendorWrite");
        EXPECT_EQ(log[0].args, (std::vector<std::uint64_t>{0, 199, c.value, 1, 0, 0}));
        EXPECT_EQ(boardsim::GetState().bufferDepth, c.value);
    }
    EXPECT_FALSE(form_->PlayButton->isEnabled());
    EXPECT_EQ(form_->PlayReportLabel->text(), "");
}

// A header row over 30 rows of 5 V and 10 V; with two channels a Play makes five board calls in a
// fixed order and one output block.
TEST_F(WindowTest, PlaySendsOneBlockAndShowsTheRawData) {
    // 5 V on the default 0-10V range is 8000 hex; 10 V is the top of the range.
    std::string text = "Volts\tMore\r\n";
    for (int r = 0; r < 30; ++r)
        text += "5\t10\r\n";
    writeFile("half.tsv", text);
    chooseAndLoad("half.tsv");
    // Index 1 picks two channels, so the 40-sample block holds 20 scans of two samples each, and
    // DACOutputSetCount gets 2.
    form_->cbNumDACs->setCurrentIndex(1); // 2 channels
    click(form_->PlayButton);

    const auto log = boardsim::CallLog();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].function, "TALVEX_ReloadDeviceLinks");
    EXPECT_EQ(log[1].function, "DACSetBoardRange");
    EXPECT_EQ(log[1].args, (std::vector<std::uint64_t>{0, 2}));
    EXPECT_EQ(log[2].function, "GenericVendorWrite");
    // The third argument is computed here as 2 * 256 + 1, which is 513.
    EXPECT_EQ(log[2].args, (std::vector<std::uint64_t>{0, 199, 2 * 256 + 1, 0, 0, 0}));
    EXPECT_EQ(log[3].function, "DACOutputSetCount");
    EXPECT_EQ(log[3].args, (std::vector<std::uint64_t>{0, 2}));
    EXPECT_EQ(log[4].function, "DACOutputProcess");
    EXPECT_EQ(log[4].args[2], 40u);
    EXPECT_EQ(log[4].clockHz, 1000.0);
    ASSERT_EQ(log[4].samples.size(), 40u);
    // The blanked header row has nothing before it: it plays as 0 V.
    EXPECT_EQ(log[4].samples[0], 0u);
    // Samples 2 and 3 are the first data row's two channels: 5 V at mid range and 10 V at the top.
    EXPECT_EQ(log[4].samples[2], 0x8000u);
    EXPECT_EQ(log[4].samples[3], 0xFFFFu);
    EXPECT_EQ(form_->plays().player().rate(), 1000.0);

    // The raw view has a line per table row, 31 with the header, each listing the row's codes as
    // four hex digits followed by a space.
    const QStringList raw = viewLines(form_->CountDataMemo);
    ASSERT_EQ(raw.size(), 31);
    EXPECT_EQ(raw[0], "0000 0000 ");
    EXPECT_EQ(raw[1], "8000 FFFF ");
    EXPECT_EQ(form_->PlayReportLabel->text(), "");
    // An unchanged title and no boxes show the play ended without a board error; a failing call
    // writes its error into the title, as the board-failure test checks.
    EXPECT_EQ(form_->windowTitle(), "Pellorin");
    EXPECT_TRUE(boxes_->boxes().empty());
}

TEST_F(WindowTest, PlayLeavesTheRawDataViewAloneWhenShowRawDataIsClear) {
    writeFile("t.tsv", NumberRows(25, 1));
    chooseAndLoad("t.tsv");
    // The click clears Show Raw Data, so the play still sends its block but writes nothing to the
    // raw view.
    click(form_->cbDisplayBuffer);
    click(form_->PlayButton);
    EXPECT_EQ(calls("DACOutputProcess").size(), 1u);
    EXPECT_TRUE(viewLines(form_->CountDataMemo).isEmpty());
}

// 1500 rows at 1024 Hz play for 1500 / 1024 = 1.46484375 seconds, the length the status line gives
// while playing; it empties once the play ends.
TEST_F(WindowTest, StatusLineTellsHowLongTheTablePlays) {
    writeFile("t.tsv", NumberRows(1500, 1));
    chooseAndLoad("t.tsv");
    form_->tbHz->setValue(1024);
    QStringList seen;
    // whilePlaying runs the first action, then calls the second with the count of blocks so far
    // for as long as it returns true; here repeat is cleared after three blocks.
    whilePlaying([&] { click(form_->cbForever); },
                 [&](std::size_t blocks) {
                     seen << form_->PlayReportLabel->text();
                     if (blocks >= 3) form_->cbForever->setChecked(false);
                     return blocks < 3;
                 });
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), QString::fromUtf8("Playing 1.46484375-sec file\u2026"));
    EXPECT_EQ(form_->PlayReportLabel->text(), "");
}

// A repeating play keeps going until repeat is cleared, and every block points into the converted
// codes rather than a copy.
TEST_F(WindowTest, RepeatPlaysUntilCleared) {
    writeFile("t.tsv", NumberRows(60, 2));
    chooseAndLoad("t.tsv");
    whilePlaying([&] { click(form_->cbForever); },
                 [&](std::size_t blocks) {
                     EXPECT_TRUE(form_->playing());
                     if (blocks < 10) return true;
                     click(form_->cbForever);
                     return false;
                 });
    EXPECT_FALSE(form_->playing());
    EXPECT_FALSE(form_->cbForever->isChecked());
    const auto blocks = calls("DACOutputProcess");
    ASSERT_GE(blocks.size(), 10u);
    // Every block is the 20 scans of 8 channels after the one before, round the
    // 60 rows, passed in place.
    const auto* base = static_cast<const std::uint16_t*>(blocks[0].samplesAddress);
    for (std::size_t i = 1; i < blocks.size(); ++i)
        ASSERT_EQ(blocks[i].samplesAddress, base + (20 * i % 60) * 8) << i;
    EXPECT_EQ(form_->PlayReportLabel->text(), "");
}

// Moving the bar during a repeat changes the clock of the running play: the first block goes out
// at 1000 Hz, the last at 4000 Hz, and both through the same clock location.
TEST_F(WindowTest, TrackBarChangesTheRateOfARunningPlay) {
    writeFile("t.tsv", NumberRows(60, 2));
    chooseAndLoad("t.tsv");
    std::size_t movedAt = 0;
    whilePlaying([&] { click(form_->cbForever); },
                 [&](std::size_t blocks) {
                     if (movedAt == 0) {
                         movedAt = blocks;
                         // The move comes on the first callback, and five more blocks are awaited
                         // so later blocks carry the new rate.
                         form_->tbHz->setValue(4000);
                     } else if (blocks >= movedAt + 5) {
                         form_->cbForever->setChecked(false);
                         return false;
                     }
                     return true;
                 });
    const auto blocks = calls("DACOutputProcess");
    ASSERT_GE(blocks.size(), movedAt + 5);
    EXPECT_EQ(blocks.front().clockHz, 1000.0);
    EXPECT_EQ(form_->plays().player().rate(), 4000.0);
    EXPECT_EQ(blocks.back().clockHz, 4000.0);
    EXPECT_EQ(blocks.front().clockAddress, blocks.back().clockAddress);
}

// Checking repeat with no table loaded starts nothing: no board calls, no box, and Play stays
// disabled.
TEST_F(WindowTest, RepeatWithoutATableSendsNothing) {
    click(form_->cbForever);
    EXPECT_TRUE(boardsim::CallLog().empty());
    EXPECT_FALSE(form_->playing());
    EXPECT_TRUE(boxes_->boxes().empty());
    EXPECT_FALSE(form_->PlayButton->isEnabled());
}

// A Play pressed during a repeat runs nested inside it, and both plays end once repeat is cleared;
// two link reloads show that two plays started.
TEST_F(WindowTest, PlayPressedDuringRepeatRunsInsideAndBothEnd) {
    writeFile("t.tsv", NumberRows(40, 1));
    chooseAndLoad("t.tsv");
    std::size_t pressedAt = 0;
    int depthSeen = 0;
    whilePlaying([&] { click(form_->cbForever); },
                 [&](std::size_t blocks) {
                     if (pressedAt == 0) {
                         pressedAt = blocks;
                         // The press runs the inner Play from its own event.
                         QTimer::singleShot(0, form_.get(), [&] {
                             depthSeen = 2;
                             click(form_->PlayButton);
                         });
                     } else if (depthSeen == 2 && blocks >= pressedAt + 8) {
                         form_->cbForever->setChecked(false);
                         return false;
                     }
                     return true;
                 });
    EXPECT_EQ(depthSeen, 2);
    EXPECT_FALSE(form_->playing());
    EXPECT_EQ(calls("TALVEX_ReloadDeviceLinks").size(), 2u);
    EXPECT_GE(calls("DACOutputProcess").size(), pressedAt + 8);
    EXPECT_TRUE(boxes_->boxes().empty());
}

// Closing during a repeat first stops the play: straight after close() the window is still
// visible, and it hides only once the play has ended.
TEST_F(WindowTest, ClosingWhileRepeatingEndsThePlayThenTheWindow) {
    writeFile("t.tsv", NumberRows(60, 2));
    chooseAndLoad("t.tsv");
    std::size_t blocksAtClose = 0;
    bool visibleAfterClose = false;
    whilePlaying([&] { click(form_->cbForever); },
                 [&](std::size_t blocks) {
                     if (blocks < 5) return true;
                     blocksAtClose = blocks;
                     form_->close();
                     visibleAfterClose = form_->isVisible();
                     return false;
                 });
    EXPECT_TRUE(visibleAfterClose); // the window waits for the Play to end
    EXPECT_FALSE(form_->playing());
    EXPECT_FALSE(form_->cbForever->isChecked());
    EXPECT_FALSE(form_->isVisible());
    // One block past the close is allowed, for a block already under way when close() was called.
    EXPECT_LE(calls("DACOutputProcess").size(), blocksAtClose + 1);
    EXPECT_TRUE(boxes_->boxes().empty());
}

TEST_F(WindowTest, ConversionFailureShowsTheErrorBoxAndClearsTheStatus) {
    writeFile("bad.tsv", "1\n2\nabc\n");
    chooseAndLoad("bad.tsv");
    ASSERT_TRUE(form_->PlayButton->isEnabled());
    click(form_->PlayButton);
    ASSERT_EQ(boxes_->boxes().size(), 1u);
    const ShownBox& box = boxes_->boxes()[0];
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.title, "Pellorin");
    EXPECT_EQ(box.text, "'abc' is not a valid floating point value\nLine 3, column 1 of bad.tsv.");
    EXPECT_EQ(form_->PlayReportLabel->text(), "");
    EXPECT_TRUE(calls("DACOutputProcess").empty());
    EXPECT_EQ(calls("DACOutputSetCount").size(), 1u);
    EXPECT_FALSE(form_->playing());
}

// A cell or a file name is text, never markup: no bold, no picture read from disk.
TEST_F(WindowTest, MarkupInACellOrANameShowsAsText) {
    // The file name and the cell both carry markup; the label and the box must be plain text, or
    // the image tag could load a file from the test folder.
    const QString name = QStringLiteral("<b>bold.tsv");
    const std::string cell = "<img src=\"" + dir_.path().toStdString() + "/x.png\">";
    writeFile(name, "1\n" + cell + "\n");
    chooseAndLoad(name);
    EXPECT_EQ(form_->FileLabel->textFormat(), Qt::PlainText);
    EXPECT_TRUE(form_->FileLabel->text().startsWith(name))
        << form_->FileLabel->text().toStdString();
    click(form_->PlayButton);
    ASSERT_EQ(boxes_->boxes().size(), 1u);
    const ShownBox& box = boxes_->boxes()[0];
    EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_EQ(box.text, "'" + QString::fromStdString(cell) +
                            "' is not a valid floating point value\nLine 2, column 1 of " + name +
                            ".");
}

// Board faults give warning boxes with no owner: first a failing DACSetBoardRange leaves the raw
// view as it was, then a failing DACOutputProcess ends the repeat and puts the error into the
// title.
TEST_F(WindowTest, BoardFailuresShowWarningsWithoutAnOwner) {
    writeFile("t.tsv", NumberRows(40, 1));
    chooseAndLoad("t.tsv");

    boardsim::SetFault("DACSetBoardRange", 7);
    click(form_->PlayButton);
    ASSERT_EQ(boxes_->boxes().size(), 1u);
    EXPECT_EQ(boxes_->boxes()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes_->boxes()[0].title, "DACSetBoardRange Error 7");
    EXPECT_EQ(boxes_->boxes()[0].text, "Error 7 setting board range.");
    EXPECT_FALSE(boxes_->boxes()[0].owned);
    EXPECT_EQ(viewLines(form_->CountDataMemo), QStringList{"Memo1"});

    boardsim::ClearFaults();
    boardsim::SetFault("DACOutputProcess", 5, 3);
    // The callback returns false at once, so this only waits for the failing play to stop.
    whilePlaying([&] { click(form_->cbForever); }, [](std::size_t) { return false; });
    EXPECT_EQ(form_->windowTitle(), "5 error on DACOutputProcess");
    EXPECT_FALSE(form_->cbForever->isChecked());
    ASSERT_EQ(boxes_->boxes().size(), 2u);
    EXPECT_EQ(boxes_->boxes()[1].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes_->boxes()[1].title, "DACOutputProcess Error 5");
    EXPECT_EQ(boxes_->boxes()[1].text, "Error 5 launching DAC output process.");
    EXPECT_EQ(calls("DACOutputProcess").size(), 3u);
}
