// The window drives the pipeline's session: the conversion the plot draws is
// the session's, a settings change makes one new one, and Play sends it as it
// is: the board receives what pellorin-play converts for the same file and
// settings.
#include "WindowFixture.h"

#include "ui/PlotView.h"
#include "waveform/HexLines.h"

#include <QComboBox>
#include <QPushButton>
#include <QSlider>

#include <cstdio>
#include <cstdlib>

namespace {

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            out.append(chunk, n);
        ::pclose(pipe);
    }
    return out;
}

} // namespace

TEST_F(WindowTest, ASettingsChangeMakesOneConversionThatThePlotDrawsAndPlaySends) {
    writeFile("two.tsv", NumberRows(300, 2));
    chooseAndLoad("two.tsv");
    form_->cbNumDACs->setCurrentIndex(0); // 1 channel
    waitForPlot();
    const auto first = form_->session().heldConversion();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->codes, form_->WavePlot->preview()->buffer);

    form_->cbNumDACs->setCurrentIndex(1); // 2 channels
    waitForPlot();
    const auto second = form_->session().heldConversion();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->settings.channels, 2u);
    EXPECT_EQ(second->codes, form_->WavePlot->preview()->buffer)
        << "the plot draws a conversion the session does not hold";

    // The rate is the session's too; it makes no new conversion.
    form_->tbHz->setValue(2000);
    EXPECT_EQ(form_->session().settings().rateHz, 2000);
    EXPECT_EQ(form_->session().heldConversion(), second);

    // Play streams the session's codes: none are made again for it.
    std::shared_ptr<const waveform::ScanBuffer> streamed;
    whilePlaying([&] { click(form_->PlayButton); },
                 [&](std::size_t) {
                     if (form_->playingSource()) streamed = form_->playingSource()->codes;
                     return !streamed;
                 });
    EXPECT_EQ(streamed, second->codes);
    EXPECT_EQ(form_->session().heldConversion(), second);

    // What the board received is what pellorin-play converts for the same file and settings.
    std::string sent;
    for (const boardsim::CallRecord& call : calls("DACOutputProcess"))
        for (std::size_t at = 0; at + 2 <= call.samples.size(); at += 2) {
            const std::uint16_t scan[] = {static_cast<std::uint16_t>(call.samples[at]),
                                          static_cast<std::uint16_t>(call.samples[at + 1])};
            waveform::AppendHexScan(sent, scan);
            sent += '\n';
        }
    const char* bin = std::getenv("PELLORIN_BIN");
    ASSERT_NE(bin, nullptr);
    std::string printed =
        Output(std::string(bin) + "/pellorin-play '" + dir_.filePath("two.tsv").toStdString() +
               "' --dry-run --codes --quiet --channels 2 2>/dev/null");
    ASSERT_FALSE(printed.empty());
    // A Play without Repeat sends its first block: those scans are pellorin-play's first.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(printed.substr(0, sent.size()), sent);
}
