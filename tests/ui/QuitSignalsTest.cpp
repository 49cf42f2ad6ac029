// SIGTERM, SIGINT and SIGHUP end the window alike while a message box waits
// for OK (the box closes, then the window, and the program's exit status is
// 128 + QuitSignal()), and a signal that arrives before a load has run keeps
// the load from taking the table.
#include "WindowFixture.h"

#include "ui/QuitSignals.h"
#include "waveform/StopToken.h"

#include <QApplication>
#include <QTest>

#include <csignal>
#include <functional>

namespace {

struct Signal {
    int number;
    const char* name;
};
const Signal kSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

struct BoxCase {
    const char* what;
    std::function<void()> fault; // before Play
    std::string table;
};

class QuitWithBox : public WindowTest,
                    public testing::WithParamInterface<std::tuple<Signal, int>> {};

std::vector<BoxCase> BoxCases() {
    return {
        {"conversion-error box", [] {}, "1\n2\nx\n3\n"},
        {"board-failure box", [] { boardsim::SetFault("DACSetBoardRange", 7); }, NumberRows(30, 2)},
    };
}

// Raises the signal once a box shows, as a user's kill would arrive.
class SignalAtBox {
public:
    explicit SignalAtBox(int signal) : signal_(signal) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w);
                    box && box->isVisible() && !raised_) {
                    raised_ = true;
                    std::raise(signal_);
                }
        });
        timer_.start(5);
    }
    bool raised() const { return raised_; }

private:
    int signal_;
    bool raised_ = false;
    QTimer timer_;
};

bool AnyBoxVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return true;
    return false;
}

TEST_P(QuitWithBox, ClosesTheBoxThenTheWindow) {
    const auto [signal, boxIndex] = GetParam();
    const BoxCase box = BoxCases()[static_cast<std::size_t>(boxIndex)];
    SCOPED_TRACE(std::string(signal.name) + " with the " + box.what + " open");
    boxes_.reset(); // the box stays until the signal closes it
    CloseOnQuitSignals(*form_);
    writeFile("t.tsv", box.table);
    chooseAndLoad("t.tsv");
    box.fault();
    SignalAtBox kill(signal.number);
    click(form_->PlayButton); // returns once the box has closed
    QTest::qWait(50);         // the window's close, queued behind the box's

    EXPECT_TRUE(kill.raised()) << "no box showed";
    EXPECT_EQ(QuitSignal(), signal.number);
    EXPECT_FALSE(AnyBoxVisible());
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(form_->playing());
    EXPECT_EQ(boardsim::GetCounters().blocks, 0u);
}

INSTANTIATE_TEST_SUITE_P(EverySignalEveryBox, QuitWithBox,
                         testing::Combine(testing::ValuesIn(kSignals), testing::Values(0, 1)),
                         [](const testing::TestParamInfo<std::tuple<Signal, int>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == 0 ? "ConversionBox"
                                                                  : "BoardFailureBox");
                         });

// The signal has come (its handler ran) but the window's loop has not woken
// yet: the load gives up, keeps nothing, and the window then closes.
TEST_F(WindowTest, ALoadAfterAQuitSignalKeepsNothingAndTheWindowCloses) {
    CloseOnQuitSignals(*form_);
    form_->setLoadStop(waveform::StopToken(QuitRequested()));
    writeFile("t.tsv", NumberRows(200, 2));
    std::raise(SIGTERM);
    chooseAndLoad("t.tsv");
    EXPECT_FALSE(form_->PlayButton->isEnabled());
    EXPECT_EQ(form_->FileLabel->text(), "");
    QTest::qWait(50);
    EXPECT_EQ(QuitSignal(), SIGTERM);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_TRUE(boxes_->boxes().empty());
}

} // namespace
