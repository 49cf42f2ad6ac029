// The window keeps a recording's time base whatever Reading… chooses:
// "Resample" gives as many rows as the recorded length at the track bar's
// rate, "Take its rate" the rate of the recorded steps, and the bar says
// where the times come from.
#include "../waveform/RecordedTimes.h"
#include "WindowFixture.h"

#include "ui/FormReading.h"
#include "ui/ReadingBar.h"

#include <QPushButton>
#include <QSlider>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using realfiles::TimedReading;

class TimeBaseWindow : public WindowTest, public testing::WithParamInterface<TimedReading> {
protected:
    TReadingBar& bar() const { return form_->reading().bar(); }

    // Loads the real file as written; false when it is not here.
    bool loadReal(const TimedReading& t) {
        const std::filesystem::path path = realfiles::RealDir() / t.name;
        if (!std::filesystem::exists(path)) return false;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        writeFile(QString::fromLatin1(t.name), bytes.str());
        typeAndLoad(QString::fromLatin1(t.name));
        return true;
    }
};

TEST_P(TimeBaseWindow, ResampledRowsSpanTheRecordedLengthAfterAnyChoice) {
    const TimedReading& t = GetParam();
    if (!loadReal(t)) GTEST_SKIP() << t.name << " is not here";
    const int hz = 8000;
    form_->tbHz->setValue(hz);
    // A table of runs has its time axis in each run only.
    form_->reading().choose(t.choice);
    waitForLoad();
    click(bar().TimeResampleButton);
    // Reading… again: the resampling stays.
    form_->reading().choose(t.choice);
    waitForLoad();
    ASSERT_NE(form_->fileRows(), nullptr) << form_->FileLabel->text().toStdString();
    const auto [first, last] = realfiles::RecordedSpan(t);
    EXPECT_EQ(form_->fileRows()->rowCount(),
              static_cast<std::size_t>(std::floor((last - first) * hz + 1e-9)) + 1);
    EXPECT_EQ(form_->tbHz->value(), hz);
}

INSTANTIATE_TEST_SUITE_P(Real, TimeBaseWindow, testing::ValuesIn(realfiles::TimedReadings()));

// "Take its rate", then Reading… leaves lines or columns out: the track bar
// and the bar keep 2.621 ms a row, and the bar names the units row.
TEST_F(TimeBaseWindow, PicoScopeKeepsItsRateThroughReadingChoices) {
    for (const TimedReading& t : realfiles::TimedReadings()) {
        if (std::string(t.name) != "picoscope6_export_2ch_units_row.txt") continue;
        SCOPED_TRACE(waveform::ChoiceOptions(t.choice));
        if (!loadReal(t)) GTEST_SKIP() << t.name << " is not here";
        form_->tbHz->setValue(1000);
        click(bar().TimeRateButton);
        EXPECT_EQ(form_->tbHz->value(), 381);
        form_->reading().choose(t.choice);
        waitForLoad();
        EXPECT_EQ(form_->tbHz->value(), 381);
        const QString time = bar().TimeLabel->text();
        EXPECT_TRUE(time.contains(QStringLiteral("in ms (line 2), 2.621 ms a row = 381.47 Hz")))
            << time.toStdString();
        EXPECT_FALSE(time.contains(QStringLiteral("not done"))) << time.toStdString();
    }
}

// A sample-number column timed by the header's Start and Increment.
TEST_F(TimeBaseWindow, StartAndIncrementGiveTheRateAndTheTimes) {
    writeFile(QStringLiteral("scope.csv"), realfiles::StartIncrementExport(400, "-0.1", "1.0e-03"));
    typeAndLoad(QStringLiteral("scope.csv"));
    click(bar().ApplyHintButton);
    ASSERT_NE(form_->fileRows(), nullptr);
    EXPECT_EQ(form_->fileRows()->columnCount(), 1u);
    form_->tbHz->setValue(500);
    click(bar().TimeRateButton);
    EXPECT_EQ(form_->tbHz->value(), 1000);
    EXPECT_TRUE(bar().TimeLabel->text().contains(
        QStringLiteral("counting samples of 1 ms a sample from -100 ms (line 2), 1 ms a row")))
        << bar().TimeLabel->text().toStdString();
    form_->tbHz->setValue(2000);
    click(bar().TimeResampleButton);
    ASSERT_NE(form_->fileRows(), nullptr);
    EXPECT_EQ(form_->fileRows()->rowCount(), 799u); // 399 ms at 2000 Hz
}

// A resampling no memory holds leaves the rows as read and says why.
TEST_F(TimeBaseWindow, ResamplingTooManyRowsIsRefusedOnTheBar) {
    writeFile(QStringLiteral("far.tsv"), realfiles::FarTimesTable());
    typeAndLoad(QStringLiteral("far.tsv"));
    click(bar().TimeResampleButton);
    ASSERT_NE(form_->fileRows(), nullptr);
    EXPECT_EQ(form_->fileRows()->rowCount(), 10u);
    EXPECT_TRUE(bar().TimeLabel->text().contains(
        QStringLiteral("not done: is too large for memory (needs about ")))
        << bar().TimeLabel->text().toStdString();
}

// A short resampling says so with its figures on the bar.
TEST_F(TimeBaseWindow, ShortResamplingWarnsOnTheBar) {
    std::string text = "t (ms)\tv\n";
    for (int i = 0; i <= 20; ++i)
        text += std::to_string(i * 0.1) + "\t1\n";
    writeFile(QStringLiteral("short.tsv"), text);
    typeAndLoad(QStringLiteral("short.tsv"));
    form_->tbHz->setValue(1000);
    click(bar().TimeResampleButton);
    ASSERT_NE(form_->fileRows(), nullptr);
    EXPECT_EQ(form_->fileRows()->rowCount(), 3u);
    EXPECT_TRUE(bar().TimeLabel->text().contains(
        QStringLiteral("warning: resampling 2 ms at 1000 Hz leaves 3 rows")))
        << bar().TimeLabel->text().toStdString();
}

} // namespace
