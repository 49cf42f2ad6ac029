// A table read as it stands is converted as the window's load reads it, for
// the channels and board range set when Load was pressed: the plot draws that
// conversion and Play sends it, with nothing converted again. Settings changed
// while the file loads make the plot convert for the new ones.
#include "WindowFixture.h"

#include "board/PlayerEvents.h"
#include "ui/PlotView.h"
#include "waveform/Preview.h"

#include <QTest>

namespace {

// Named columns, some cells past the board's 0-10V and one empty: the plot
// has warnings to show.
std::string TableWithWarnings(int columns) {
    std::string text;
    for (int c = 0; c < columns; ++c)
        text += (c ? "\tcol" : "col") + std::to_string(c + 1);
    text += "\r\n";
    for (int r = 0; r < 400; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c) text += '\t';
            if (!(r == 7 && c == 1)) text += std::to_string((r + c) % 13 - 1);
        }
        text += "\r\n";
    }
    return text;
}

class StreamedLoadTest : public WindowTest {
protected:
    // Play streams the window's codes: the ones the player was handed.
    std::shared_ptr<const waveform::ScanBuffer> play() {
        std::shared_ptr<const waveform::ScanBuffer> streamed;
        whilePlaying([&] { click(form_->PlayButton); },
                     [&](std::size_t) {
                         if (form_->playingSource()) streamed = form_->playingSource()->codes;
                         return !streamed;
                     });
        return streamed;
    }
};

} // namespace

TEST_F(StreamedLoadTest, ALoadReadAsItStandsIsDrawnAndPlayedWithoutAnotherConversion) {
    struct Case {
        int columns;
        int channels;
    };
    // As many channels as columns, more channels than columns, more columns
    // than the board has outputs (the window lists 16 column ranges).
    const Case cases[] = {{2, 2}, {2, 8}, {18, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns, " + std::to_string(c.channels) +
                     " channels");
        const QString name = QStringLiteral("wave%1.tsv").arg(c.columns);
        writeFile(name, TableWithWarnings(c.columns));
        form_->cbNumDACs->setCurrentIndex(c.channels - 1);
        chooseAndLoad(name);
        waitForPlot();

        const auto held = form_->session().heldConversion();
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held->streamed) << "the window converted the table after its load";
        const waveform::Preview* shown = form_->WavePlot->preview();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->buffer, held->codes) << "the plot draws a conversion of its own";
        EXPECT_EQ(shown->envelope, held->envelope) << "the plot holds a copy of the envelope";

        // What the plot shows is what converting the table for the window's settings gives.
        const TNextPlay next = form_->nextPlay();
        const waveform::Preview whole = waveform::MakePreview(
            next.table, next.settings, board::kPadScans, {}, waveform::Advice::Window);
        ASSERT_NE(whole.buffer, nullptr);
        EXPECT_EQ(shown->buffer->codes, whole.buffer->codes);
        ASSERT_NE(shown->envelope, nullptr);
        EXPECT_TRUE(*shown->envelope == *whole.envelope);
        ASSERT_FALSE(whole.warnings.empty());
        EXPECT_EQ(shown->warnings, whole.warnings);

        EXPECT_EQ(play(), held->codes) << "Play converted the table again";
    }
}

TEST_F(StreamedLoadTest, SettingsChangedWhileTheFileLoadsAreConvertedAnew) {
    writeFile("wave.tsv", TableWithWarnings(2));
    form_->cbNumDACs->setCurrentIndex(1); // 2 channels when Load is pressed
    const QList<QListWidgetItem*> found =
        form_->MainFileList->findItems("wave.tsv", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    form_->MainFileList->setCurrentItem(found.first());
    // The load's end waits for the window's events: the change comes first.
    QTest::mouseClick(form_->LoadButton, Qt::LeftButton);
    ASSERT_TRUE(form_->loading());
    form_->cbNumDACs->setCurrentIndex(0); // 1 channel
    waitForLoad();
    waitForPlot();

    const auto held = form_->session().heldConversion();
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->streamed) << "the load's conversion for 2 channels was kept";
    EXPECT_EQ(held->settings.channels, 1u);
    const waveform::Preview* shown = form_->WavePlot->preview();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->buffer, held->codes);
    EXPECT_EQ(shown->buffer->channels, 1u);

    EXPECT_EQ(play(), held->codes);
}
