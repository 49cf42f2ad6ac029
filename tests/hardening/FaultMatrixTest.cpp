// The window under every board fault and every command that can arrive while a
// Play streams: each row ends in the state Play promises, and every block the
// board receives is 20 scans inside the buffer whose rows the raw-data view shows.
#include "WindowFixture.h"

#include "ui/LineView.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <cstdint>
#include <optional>

namespace {

using Rows = std::vector<std::vector<std::uint16_t>>;
constexpr std::size_t kBlockScans = 20;

// The rows of codes behind the raw-data view's hex lines.
Rows ParseHex(const QStringList& lines) {
    Rows rows;
    for (const QString& line : lines) {
        std::vector<std::uint16_t> row;
        for (const QString& code : line.split(' ', Qt::SkipEmptyParts))
            row.push_back(static_cast<std::uint16_t>(code.toUInt(nullptr, 16)));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Checks a run of blocks of one Play: block i starts at row 20 i mod R, holds
// the 20 rows from there on round the table (refused blocks are not read, so
// only their place is checked), and lies inside the buffer of
// R + 19 scans that starts at the first block's address.
void ExpectBlocksInsideBuffer(const std::vector<boardsim::CallRecord>& blocks, const Rows& rows) {
    ASSERT_FALSE(blocks.empty());
    ASSERT_FALSE(rows.empty());
    const std::size_t n = rows[0].size();
    const std::size_t r = rows.size();
    const auto* base = static_cast<const std::uint16_t*>(blocks[0].samplesAddress);
    const std::size_t bufferCodes = (r + kBlockScans - 1) * n;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        const boardsim::CallRecord& b = blocks[i];
        ASSERT_EQ(b.args.at(2), kBlockScans * n);
        const auto* at = static_cast<const std::uint16_t*>(b.samplesAddress);
        ASSERT_GE(at, base);
        const auto offset = static_cast<std::size_t>(at - base);
        ASSERT_LE(offset + kBlockScans * n, bufferCodes);
        const std::size_t start = kBlockScans * i % r;
        ASSERT_EQ(offset, start * n);
        if (b.status != 0) continue; // a refused block is not read
        ASSERT_EQ(b.samples.size(), kBlockScans * n);
        for (std::size_t s = 0; s < kBlockScans; ++s)
            for (std::size_t c = 0; c < n; ++c)
                ASSERT_EQ(b.samples[s * n + c], rows[(start + s) % r][c])
                    << "scan " << s << " channel " << c;
    }
}

int Reloads() {
    int n = 0;
    for (const auto& r : boardsim::CallLog())
        n += r.function == "TALVEX_ReloadDeviceLinks";
    return n;
}

// Blocks sent after the second Play's preparation.
std::size_t InnerBlocks() {
    int reloads = 0;
    std::size_t n = 0;
    for (const auto& r : boardsim::CallLog()) {
        reloads += r.function == "TALVEX_ReloadDeviceLinks";
        n += reloads >= 2 && r.function == "DACOutputProcess";
    }
    return n;
}

std::vector<std::string> Functions(const std::vector<boardsim::CallRecord>& log) {
    std::vector<std::string> out;
    for (const auto& r : log)
        out.push_back(r.function);
    return out;
}

const std::vector<std::string> kFullPlay = {"TALVEX_ReloadDeviceLinks", "DACSetBoardRange",
                                            "GenericVendorWrite", "DACOutputSetCount",
                                            "DACOutputProcess"};

// Rows that tell each other apart: row i holds i, i + 1, ... as volts / 10.
std::string DistinctRows(int rows, int columns, int offset) {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c) text += '\t';
            text += std::to_string(((r + offset) * 7 + c) % 100 / 10.0);
        }
        text += '\n';
    }
    return text;
}

} // namespace

class FaultMatrix : public WindowTest {
protected:
    void load(const QString& name, const std::string& content) {
        writeFile(name, content);
        typeAndLoad(name);
        ASSERT_TRUE(form_->PlayButton->isEnabled()) << form_->FileLabel->text().toStdString();
    }
    Rows rawRows() const { return ParseHex(viewLines(form_->CountDataMemo)); }

    // Plays with the repeat box checked while keepGoing(blocks accepted since the
    // start) holds; the box is then cleared.
    void repeatUntil(const std::function<bool(std::size_t)>& keepGoing) {
        const std::size_t before = boardsim::GetCounters().blocks;
        whilePlaying([&] { click(form_->cbForever); },
                     [&](std::size_t blocks) {
                         if (keepGoing(blocks - before)) return true;
                         form_->cbForever->setChecked(false);
                         return false;
                     });
    }

    // The line a box adds under its first for a status whose meaning is known.
    static QString meaningLine(std::uint32_t status) {
        switch (status) {
        case 21:
            return QStringLiteral("\nThe board is not ready for output (21).");
        case 31:
            return QStringLiteral("\nThe board is not working (31).");
        case 1167:
            return QStringLiteral("\nThe board is not connected (1167).");
        default:
            return {};
        }
    }

    void expectWarning(std::size_t index, const QString& title, const QString& text) {
        ASSERT_GT(boxes_->boxes().size(), index);
        const ShownBox& box = boxes_->boxes()[index];
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.title, title);
        EXPECT_EQ(box.text, text);
        EXPECT_FALSE(box.owned);
    }
};

// A failed board range stops Play before anything else: one warning, and the
// status line, raw-data view and caption stay as they were; nothing more is sent.
TEST_F(FaultMatrix, BoardRangeFailureOrUnpluggedBoardStopsBeforeAnything) {
    struct Row {
        const char* what;
        std::function<void()> fault;
        std::uint32_t status;
        bool repeat;
    };
    const Row rows[] = {
        {"range fails", [] { boardsim::SetFault("DACSetBoardRange", 7); }, 7, false},
        {"range fails, repeat checked", [] { boardsim::SetFault("DACSetBoardRange", 5); }, 5, true},
        {"board unplugged", [] { boardsim::SetUnplugged(true); }, 1167, false},
        {"board unplugged, repeat checked", [] { boardsim::SetUnplugged(true); }, 1167, true},
    };
    load("a.tsv", DistinctRows(30, 3, 0));
    click(form_->PlayButton); // the raw-data view now shows a.tsv's codes
    const QStringList rawBefore = viewLines(form_->CountDataMemo);
    ASSERT_EQ(rawBefore.size(), 30);
    load("b.tsv", DistinctRows(45, 3, 1));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        boardsim::Reset();
        boardsim::SetLogCalls(true);
        row.fault();
        form_->PlayReportLabel->setText("left as it was");
        form_->setWindowTitle("caption before");
        const std::size_t boxesBefore = boxes_->boxes().size();
        if (row.repeat)
            click(form_->cbForever);
        else
            click(form_->PlayButton);

        EXPECT_EQ(Functions(boardsim::CallLog()),
                  (std::vector<std::string>{"TALVEX_ReloadDeviceLinks", "DACSetBoardRange"}));
        ASSERT_EQ(boxes_->boxes().size(), boxesBefore + 1);
        const QString s = QString::number(row.status);
        expectWarning(boxesBefore, "DACSetBoardRange Error " + s,
                      "Error " + s + " setting board range." + meaningLine(row.status));
        EXPECT_EQ(form_->PlayReportLabel->text(), "left as it was");
        EXPECT_EQ(viewLines(form_->CountDataMemo), rawBefore);
        EXPECT_EQ(form_->windowTitle(), "caption before");
        EXPECT_EQ(form_->cbForever->isChecked(), row.repeat);
        EXPECT_FALSE(form_->playing());
        form_->cbForever->setChecked(false);
    }
    EXPECT_EQ(boardsim::GetCounters().blocks, 0u);
}

// The device links, request 199 and the output count are each checked: a
// failure stops the Play before any block, with a warning naming that call.
TEST_F(FaultMatrix, APreparingCallThatFailsStopsThePlayNamingIt) {
    struct Row {
        const char* call;
        std::size_t calls; // the board calls of the Play, the failed one last
        const char* text;
    };
    const Row rows[] = {
        {"TALVEX_ReloadDeviceLinks", 1,
         "Error 31 reloading the device links.\nThe board is not working (31)."},
        {"GenericVendorWrite", 3,
         "Error 31 configuring the output channels.\nThe board is not working (31)."},
        {"DACOutputSetCount", 4,
         "Error 31 setting the output channel count.\nThe board is not working (31)."},
    };
    load("a.tsv", DistinctRows(50, 4, 0));
    click(form_->PlayButton); // a first Play sets the output count the board keeps
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        boardsim::ClearCallLog();
        boardsim::ClearFaults();
        boardsim::SetFault(row.call, 31);
        form_->setWindowTitle("Pellorin");
        const std::size_t boxesBefore = boxes_->boxes().size();
        click(form_->cbForever);
        settle();
        form_->cbForever->setChecked(false);

        const auto log = boardsim::CallLog();
        EXPECT_EQ(Functions(log),
                  std::vector<std::string>(kFullPlay.begin(), kFullPlay.begin() + row.calls));
        ASSERT_EQ(boxes_->boxes().size(), boxesBefore + 1);
        expectWarning(boxesBefore, QString(row.call) + " Error 31", row.text);
        EXPECT_EQ(form_->windowTitle(), "Pellorin");
        EXPECT_EQ(form_->PlayReportLabel->text(), "");
        EXPECT_FALSE(form_->playing());
    }
}

// A refused block ends the loop after it: caption, repeat cleared, the status
// line cleared, then one warning; the board gets no block after it.
TEST_F(FaultMatrix, ARefusedBlockEndsThePlayWithCaptionAndWarning) {
    struct Row {
        const char* what;
        std::function<void()> fault; // before the Play
        std::size_t unplugAfter;     // blocks accepted before the board is unplugged; 0: never
        bool repeat;
        std::uint32_t status;
        std::size_t
            blocksSent; // DACOutputProcess calls, the refused one included; 0: one after the unplug
    };
    const Row rows[] = {
        {"first block, repeat clear", [] { boardsim::SetFault("DACOutputProcess", 5, 1); }, 0,
         false, 5, 1},
        {"first block of a repeat", [] { boardsim::SetFault("DACOutputProcess", 5, 1); }, 0, true,
         5, 1},
        {"7th block of a repeat", [] { boardsim::SetFault("DACOutputProcess", 1234, 7); }, 0, true,
         1234, 7},
        {"every block", [] { boardsim::SetFault("DACOutputProcess", 31); }, 0, true, 31, 1},
        {"board unplugged after 4 blocks", [] {}, 4, true, 1167, 0},
    };
    writeFile("a.tsv", DistinctRows(50, 3, 0));
    form_->cbNumDACs->setCurrentIndex(2); // 3 channels
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        boardsim::Reset();
        boardsim::SetLogCalls(true);
        typeAndLoad("a.tsv");
        row.fault();
        form_->setWindowTitle("Pellorin");
        const std::size_t boxesBefore = boxes_->boxes().size();
        std::optional<QString> statusAtBox;
        std::size_t blocksAtBox = 0, sentAtUnplug = 0;
        const auto body = [&] {
            click(row.repeat ? static_cast<QWidget*>(form_->cbForever) : form_->PlayButton);
        };
        whilePlaying(body, [&](std::size_t blocks) {
            if (row.unplugAfter && blocks >= row.unplugAfter && sentAtUnplug == 0) {
                sentAtUnplug = calls("DACOutputProcess").size();
                boardsim::SetUnplugged(true);
            }
            if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) && !statusAtBox) {
                statusAtBox = form_->PlayReportLabel->text();
                blocksAtBox = calls("DACOutputProcess").size();
            }
            if (blocks < 100000) return true;
            form_->cbForever->setChecked(false); // the fault never came: stop
            return false;
        });

        const QString s = QString::number(row.status);
        EXPECT_EQ(form_->windowTitle(), s + " error on DACOutputProcess");
        EXPECT_FALSE(form_->cbForever->isChecked());
        EXPECT_EQ(form_->PlayReportLabel->text(), "");
        EXPECT_FALSE(form_->playing());
        ASSERT_EQ(boxes_->boxes().size(), boxesBefore + 1);
        expectWarning(boxesBefore, "DACOutputProcess Error " + s,
                      "Error " + s + " launching DAC output process." + meaningLine(row.status));
        const std::size_t sent = row.blocksSent ? row.blocksSent : sentAtUnplug + 1;
        const auto blocks = calls("DACOutputProcess");
        ASSERT_EQ(blocks.size(), sent);
        EXPECT_EQ(blocks.back().status, row.status);
        if (statusAtBox) { // seen when the polling caught the box before it was answered
            EXPECT_EQ(*statusAtBox, "");
            EXPECT_EQ(blocksAtBox, sent);
        }
        ExpectBlocksInsideBuffer(blocks, rawRows());
        boardsim::SetUnplugged(false);
    }
}

// Loads inside a running Play replace the window's table; the Play keeps
// streaming its own buffer, and the raw-data view keeps showing it.
TEST_F(FaultMatrix, LoadPressedDuringAPlay) {
    writeFile("b.tsv", DistinctRows(33, 2, 5));
    load("a.tsv", DistinctRows(60, 2, 0));
    form_->cbNumDACs->setCurrentIndex(1);
    QStringList labels;
    std::size_t lastLoadAt = 0;
    repeatUntil([&](std::size_t blocks) {
        if (blocks < 5 || blocks == lastLoadAt) return true;
        lastLoadAt = blocks;
        if (labels.size() == 0) {
            typeAndLoad("b.tsv");
        } else if (labels.size() == 1) {
            typeAndLoad("missing.tsv");
        } else {
            return false;
        }
        labels << form_->FileLabel->text();
        return true;
    });
    EXPECT_EQ(labels, (QStringList{"b.tsv - 33 Rows, 2 Cols",
                                   "missing.tsv - cannot open: No such file or directory"}));
    EXPECT_FALSE(form_->playing());
    EXPECT_EQ(form_->fileRows(), nullptr);
    EXPECT_FALSE(form_->PlayButton->isEnabled());
    EXPECT_TRUE(boxes_->boxes().empty());
    EXPECT_EQ(form_->PlayReportLabel->text(), "");
    EXPECT_EQ(calls("TALVEX_ReloadDeviceLinks").size(), 1u);
    const Rows a = rawRows();
    ASSERT_EQ(a.size(), 60u);
    const auto blocks = calls("DACOutputProcess");
    ASSERT_GE(blocks.size(), 7u);
    ExpectBlocksInsideBuffer(blocks, a);

    // The table loaded during the Play is the one the next Play sends.
    boardsim::ClearCallLog();
    typeAndLoad("b.tsv");
    repeatUntil([](std::size_t blocks) { return blocks < 5; });
    const Rows b = rawRows();
    ASSERT_EQ(b.size(), 33u);
    ExpectBlocksInsideBuffer(calls("DACOutputProcess"), b);
}

// Play pressed during a Play replaces it with a Play of the table loaded now;
// the first sends nothing more. An inner Play refused at the board range leaves the first
// streaming; a refused inner block ends both with one warning.
TEST_F(FaultMatrix, PlayPressedDuringAPlay) {
    enum class Inner { Plays, BlockRefused, RangeRefused };
    struct Row {
        const char* what;
        Inner inner;
    };
    const Row rows[] = {{"inner Play streams", Inner::Plays},
                        {"inner Play's 3rd block refused", Inner::BlockRefused},
                        {"inner Play's board range refused", Inner::RangeRefused}};
    writeFile("a.tsv", DistinctRows(40, 2, 0));
    writeFile("b.tsv", DistinctRows(27, 2, 9));
    form_->cbNumDACs->setCurrentIndex(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        boardsim::Reset();
        boardsim::SetLogCalls(true);
        typeAndLoad("a.tsv");
        form_->setWindowTitle("Pellorin");
        const std::size_t boxesBefore = boxes_->boxes().size();
        Rows outerRows;
        std::size_t pressedAt = 0;
        bool innerStarted = false, faultSet = false;
        repeatUntil([&](std::size_t blocks) {
            if (blocks < 4) return true;
            if (pressedAt == 0) {
                pressedAt = blocks;
                outerRows = rawRows();
                // From an event of its own, as a click arrives.
                QTimer::singleShot(0, form_.get(), [&] {
                    innerStarted = true;
                    if (row.inner == Inner::RangeRefused)
                        boardsim::SetFault("DACSetBoardRange", 6, 1);
                    typeAndLoad("b.tsv");
                    click(form_->PlayButton);
                });
                return true;
            }
            // The first stream goes on while the inner table converts: the inner
            // Play's 3rd block is refused, counted from its first.
            if (row.inner == Inner::BlockRefused && !faultSet && Reloads() == 2) {
                faultSet = true;
                boardsim::SetFault("DACOutputProcess", 13, 2);
            }
            if (!innerStarted) return true;
            // Ends on what each row checks, not on a block count: under load the
            // first stream can send many blocks while the inner table converts.
            switch (row.inner) {
            case Inner::Plays:
                return InnerBlocks() < 6;
            case Inner::BlockRefused:
                return true; // the refusal ends the Play
            case Inner::RangeRefused:
                return boxes_->boxes().size() == boxesBefore || blocks < pressedAt + 10;
            }
            return false;
        });
        ASSERT_TRUE(innerStarted);
        EXPECT_FALSE(form_->playing());
        EXPECT_FALSE(form_->cbForever->isChecked());
        EXPECT_EQ(form_->PlayReportLabel->text(), "");

        // Split the log at the inner Play's preparation.
        std::vector<boardsim::CallRecord> outer, inner;
        int reloads = 0;
        for (const auto& record : boardsim::CallLog()) {
            if (record.function == "TALVEX_ReloadDeviceLinks") ++reloads;
            if (record.function == "DACOutputProcess")
                (reloads == 1 ? outer : inner).push_back(record);
        }
        EXPECT_EQ(reloads, 2);
        ASSERT_EQ(outerRows.size(), 40u);
        switch (row.inner) {
        case Inner::Plays:
            EXPECT_EQ(boxes_->boxes().size(), boxesBefore);
            ExpectBlocksInsideBuffer(outer, outerRows);
            ASSERT_GE(inner.size(), 6u);
            ASSERT_EQ(rawRows().size(), 27u);
            ExpectBlocksInsideBuffer(inner, rawRows());
            break;
        case Inner::BlockRefused:
            ASSERT_EQ(boxes_->boxes().size(), boxesBefore + 1);
            expectWarning(boxesBefore, "DACOutputProcess Error 13",
                          "Error 13 launching DAC output process.");
            EXPECT_EQ(form_->windowTitle(), "13 error on DACOutputProcess");
            ExpectBlocksInsideBuffer(outer, outerRows);
            ASSERT_EQ(inner.size(), 3u);
            ASSERT_EQ(rawRows().size(), 27u);
            ExpectBlocksInsideBuffer(inner, rawRows());
            break;
        case Inner::RangeRefused:
            // The first Play streams on, its blocks in sequence, until the box is cleared.
            ASSERT_EQ(boxes_->boxes().size(), boxesBefore + 1);
            expectWarning(boxesBefore, "DACSetBoardRange Error 6", "Error 6 setting board range.");
            EXPECT_EQ(form_->windowTitle(), "Pellorin");
            outer = calls("DACOutputProcess"); // none came from the inner Play
            EXPECT_GE(outer.size(), pressedAt + 10);
            EXPECT_EQ(rawRows(), outerRows);
            ExpectBlocksInsideBuffer(outer, outerRows);
            break;
        }
    }
}

// Closing the window during a Play ends the Play after its current block,
// then closes the window; a refused block's warning still shows first.
TEST_F(FaultMatrix, WindowClosedDuringAPlay) {
    writeFile("a.tsv", DistinctRows(60, 2, 0));
    for (const bool refuseNext : {false, true}) {
        SCOPED_TRACE(refuseNext ? "closed right after a refused block" : "closed while streaming");
        boardsim::Reset();
        boardsim::SetLogCalls(true);
        typeAndLoad("a.tsv");
        form_->cbNumDACs->setCurrentIndex(1);
        std::size_t blocksAtClose = 0;
        bool visibleAfterClose = false, playingAtClose = false;
        whilePlaying([&] { click(form_->cbForever); },
                     [&](std::size_t blocks) {
                         if (blocks < 5) return true;
                         const auto sent = calls("DACOutputProcess");
                         if (refuseNext && sent.back().status == 0) {
                             boardsim::SetFault("DACOutputProcess", 9, 1);
                             return true;
                         }
                         blocksAtClose = sent.size();
                         playingAtClose = form_->playing();
                         form_->close();
                         visibleAfterClose = form_->isVisible();
                         return false;
                     });
        if (playingAtClose) {
            EXPECT_TRUE(visibleAfterClose); // it waits for the Play to end
        }
        EXPECT_FALSE(form_->isVisible());
        EXPECT_FALSE(form_->playing());
        EXPECT_FALSE(form_->cbForever->isChecked());
        EXPECT_EQ(form_->PlayReportLabel->text(), "");
        const auto blocks = calls("DACOutputProcess");
        EXPECT_EQ(blocks.size(), blocksAtClose);
        ExpectBlocksInsideBuffer(blocks, rawRows());
        if (refuseNext) {
            EXPECT_EQ(blocks.back().status, 9u);
            EXPECT_EQ(form_->windowTitle(), "9 error on DACOutputProcess");
            ASSERT_EQ(boxes_->boxes().size(), 1u);
            expectWarning(0, "DACOutputProcess Error 9", "Error 9 launching DAC output process.");
        } else {
            EXPECT_TRUE(boxes_->boxes().empty());
        }
        // A fresh window for the next row.
        boxes_ = std::make_unique<BoxWatcher>();
        form_ = std::make_unique<TMainForm>();
        form_->SetDefaults();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
}
