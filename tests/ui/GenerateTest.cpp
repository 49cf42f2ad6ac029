// Generate…: the dialog through its controls, its table played, exported and
// loaded back like a file's.
#include "WindowFixture.h"

#include "ui/FormGenerate.h"
#include "ui/GenerateDialog.h"
#include "ui/PlayController.h"
#include "ui/PlotSave.h"
#include "ui/PlotView.h"
#include "waveform/ScanBuffer.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QTest>

#include <charconv>
#include <cmath>
#include <numbers>

namespace {

// The code the table path gives for the volts as the generated table prints them.
std::uint16_t PrintedCode(double volts, int range) {
    char text[24];
    const std::size_t n = waveform::FormatVolts(volts, text);
    double printed = 0;
    std::from_chars(text, text + n, printed);
    return waveform::VoltsToCode(printed, range);
}

// The codes of what the plot shows, once its conversion (on a thread of its
// own) is done, as the menu's Export waits for it.
std::vector<std::uint16_t> PlotCodes(const TPlotView& plot) {
    QElapsedTimer waited;
    waited.start();
    while (!(plot.current() && plot.preview() && plot.preview()->buffer) &&
           waited.elapsed() < 60000)
        QTest::qWait(5);
    if (!plot.current() || !plot.preview() || !plot.preview()->buffer) return {};
    const waveform::ScanBuffer& b = *plot.preview()->buffer;
    const std::size_t rows = plot.preview()->table->rowCount();
    return {b.codes.begin(), b.codes.begin() + static_cast<std::ptrdiff_t>(rows * b.channels)};
}

} // namespace

TEST_F(WindowTest, GenerateMakesATableThatPlaysExportsAndLoadsBack) {
    QTest::keyClick(form_.get(), Qt::Key_G, Qt::ControlModifier);
    TGenerateDialog& dialog = form_->generating().dialog();
    ASSERT_TRUE(dialog.isVisible());
    ASSERT_EQ(dialog.Rows.size(), 1u);

    dialog.Rows[0].ShapeCombo->setCurrentText("square");
    dialog.Rows[0].WordsEdit->setText("10Hz 0V..5V duty 25%");
    QTest::mouseClick(dialog.AddButton, Qt::LeftButton);
    ASSERT_EQ(dialog.Rows.size(), 2u);
    dialog.Rows[1].ShapeCombo->setCurrentText("sine");
    dialog.Rows[1].WordsEdit->setText("50Hz 4Vpp +5V");
    dialog.LengthSpin->setValue(2);

    // A word it cannot read is named, and OK waits for a mended one.
    dialog.Rows[1].WordsEdit->setText("50Hx 4Vpp +5V");
    EXPECT_EQ(dialog.ProblemLabel->text().toStdString(),
              "channel 2: cannot read '50Hx': expected a frequency (50Hz, 1.5kHz), levels "
              "(0V..5V), an amplitude (4Vpp), an offset (+5V), a phase (90deg), 'duty 25%', "
              "'width 2ms', 'seed 7', 'rising' or 'falling'");
    EXPECT_FALSE(dialog.OkButton->isEnabled());
    dialog.Rows[1].WordsEdit->setText("50Hz 4Vpp +5V");
    ASSERT_TRUE(dialog.OkButton->isEnabled());
    QCoreApplication::processEvents();

    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    settle();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(form_->FileLabel->text(), "generated - 2000 Rows, 2 Cols");
    EXPECT_EQ(form_->colRanges().size(), 2u);

    form_->cbNumDACs->setCurrentIndex(1); // 2 channels
    click(form_->PlayButton);
    std::vector<std::uint16_t> played;
    for (const auto& call : boardsim::CallLog())
        if (call.function == "DACOutputProcess") played = call.samples;
    ASSERT_EQ(played.size(), 40u);
    const int range = 2; // 0-10V
    for (std::size_t n = 0; n < 20; ++n) {
        const double sine = 5 + 2 * std::sin(2 * std::numbers::pi * 50 * n / 1000.0);
        EXPECT_EQ(played[2 * n], PrintedCode(5, range)) << n; // high for the first 25 rows
        EXPECT_EQ(played[2 * n + 1], PrintedCode(sine, range)) << n;
    }

    // Export whole table, then a plain Load of that file through the name box
    // and Load File: the plot converts it to the generated table's codes, with
    // nothing to warn of, and Play sends the same scans again.
    const std::vector<std::uint16_t> generatedCodes = PlotCodes(*form_->WavePlot);
    ASSERT_FALSE(generatedCodes.empty());
    ASSERT_EQ(ExportPlotVolts(*form_->WavePlot, dir_.filePath("volts.tsv"), TExportSpan::Whole)
                  .toStdString(),
              "");
    typeAndLoad("volts.tsv");
    EXPECT_EQ(form_->FileLabel->text(), "volts.tsv - 2000 Rows, 2 Cols");
    EXPECT_EQ(PlotCodes(*form_->WavePlot), generatedCodes);
    EXPECT_EQ(form_->WavePlot->preview()->warnings, std::vector<std::string>{});
    const std::size_t sends = calls("DACOutputProcess").size();
    click(form_->PlayButton);
    const auto sent = calls("DACOutputProcess");
    ASSERT_EQ(sent.size(), sends + 1);
    EXPECT_EQ(sent.back().samples, played);

    // The dialog keeps its settings while the program runs.
    form_->generating().GenerateAction->trigger();
    ASSERT_TRUE(dialog.isVisible());
    ASSERT_EQ(dialog.Rows.size(), 2u);
    EXPECT_EQ(dialog.Rows[0].ShapeCombo->currentText(), "square");
    EXPECT_EQ(dialog.Rows[1].WordsEdit->text(), "50Hz 4Vpp +5V");
    dialog.reject();
    EXPECT_EQ(form_->FileLabel->text(), "volts.tsv - 2000 Rows, 2 Cols");
}

TEST_F(WindowTest, GenerateSaysWhenNoWholePeriodLengthExists) {
    form_->generating().GenerateAction->trigger();
    TGenerateDialog& dialog = form_->generating().dialog();
    dialog.Rows[0].WordsEdit->setText("50.000001Hz");
    QTest::mouseClick(dialog.AddButton, Qt::LeftButton);
    dialog.Rows[1].WordsEdit->setText("49.999999Hz");
    dialog.LengthCombo->setCurrentIndex(2); // whole periods
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.ProblemLabel->text().startsWith(
        "no length within 10000000 rows ends every channel on a whole period; the nearest is "))
        << dialog.ProblemLabel->text().toStdString();
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    settle();
    // Nothing took the place of the (empty) table.
    EXPECT_FALSE(form_->plays().file().table);
    EXPECT_FALSE(form_->PlayButton->isEnabled());

    // The nearest length, one click away: seconds that give its rows.
    form_->generating().GenerateAction->trigger();
    QCoreApplication::processEvents();
    const QString problem = dialog.ProblemLabel->text();
    const qsizetype at = problem.indexOf(QStringLiteral("the nearest is ")) + 15;
    const QString rows = problem.mid(at, problem.indexOf(QLatin1Char(' '), at) - at);
    ASSERT_GT(rows.toLongLong(), 0) << problem.toStdString();
    ASSERT_TRUE(dialog.NearestButton->isVisible());
    const double seconds = rows.toDouble() / form_->tbHz->value();
    EXPECT_EQ(dialog.NearestButton->text(), QStringLiteral("&Use %1 s").arg(seconds, 0, 'g', 9));
    QTest::mouseClick(dialog.NearestButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.LengthCombo->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(dialog.LengthSpin->value(), std::round(seconds * 1e6) / 1e6);
    EXPECT_EQ(dialog.ProblemLabel->text(), "");
    EXPECT_FALSE(dialog.NearestButton->isVisible());
    QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(form_->FileLabel->text(), "generated - " + rows + " Rows, 2 Cols");

    // A channel without a period has no whole periods, and no nearest length.
    form_->generating().GenerateAction->trigger();
    dialog.Rows[1].ShapeCombo->setCurrentText("noise");
    dialog.LengthCombo->setCurrentIndex(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.ProblemLabel->text().toStdString(),
              "whole periods need every channel to have a period or be constant: Ch 2 (noise) is "
              "noise, whose samples never repeat; give the length in seconds or periods");
    EXPECT_FALSE(dialog.OkButton->isEnabled());
    EXPECT_FALSE(dialog.NearestButton->isVisible());
    dialog.reject();
}
