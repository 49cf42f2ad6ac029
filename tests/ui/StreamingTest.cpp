// The stream runs on the player's thread: nothing the window's thread does
// starves the board, and a quit signal ends the stream as closing does.
#include "WindowFixture.h"

#include "ui/QuitSignals.h"

#include <QThread>
#include <QTimer>

#include <csignal>

TEST_F(WindowTest, AHandlerThatHoldsTheWindowForHalfASecondLeavesNoUnderrun) {
    writeFile("t.tsv", NumberRows(2000, 2));
    chooseAndLoad("t.tsv");
    // 1000 Hz with the board's 256-scan buffer: 0.256 s of output queued at most.
    form_->tbHz->setValue(1000);
    boardsim::SetLogSamples(false);
    boardsim::SetSpeed(1);
    // A slow handler (a long load, a box waiting for the user) holds the window's thread.
    QTimer::singleShot(400, form_.get(), [] { QThread::msleep(500); });
    QTimer::singleShot(1500, form_.get(), [this] { form_->cbForever->setChecked(false); });
    click(form_->cbForever); // returns once the stream has ended

    const boardsim::Counters counters = boardsim::GetCounters();
    EXPECT_EQ(counters.underruns, 0u);
    // 1.5 s at 1000 Hz after a full buffer: the stream went on while the window was held.
    EXPECT_GE(counters.blocks, 60u);
    EXPECT_FALSE(form_->playing());
    EXPECT_TRUE(boxes_->boxes().empty());
}

TEST_F(WindowTest, SigtermDuringAStreamClosesTheWindowAfterTheCurrentBlock) {
    CloseOnQuitSignals(*form_);
    writeFile("t.tsv", NumberRows(60, 2));
    chooseAndLoad("t.tsv");
    std::size_t blocksAtSignal = 0;
    whilePlaying([&] { click(form_->cbForever); },
                 [&](std::size_t blocks) {
                     if (blocks < 5) return true;
                     blocksAtSignal = calls("DACOutputProcess").size();
                     std::raise(SIGTERM);
                     return false;
                 });
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(form_->playing());
    EXPECT_FALSE(form_->cbForever->isChecked());
    EXPECT_GE(blocksAtSignal, 5u);
    // The signal is handled between two blocks: at most the block in flight follows.
    EXPECT_LE(calls("DACOutputProcess").size(), blocksAtSignal + 1);
    EXPECT_EQ(form_->PlayReportLabel->text(), "");
    EXPECT_TRUE(boxes_->boxes().empty());
}
