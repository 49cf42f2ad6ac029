// Recordings in the window: each real voltage export plays exactly its
// voltage columns over its data rows once its hint is applied (one click on
// the bar over the plot), and a time column's three uses and the Reading…
// choice reload the table as they say.
#include "../waveform/RealRecordings.h"
#include "WindowFixture.h"

#include "ui/FormReading.h"
#include "ui/ReadingBar.h"
#include "ui/ReadingDialog.h"
#include "waveform/ScanBuffer.h"

#include <QListWidget>
#include <QSpinBox>
#include <QTest>

#include <fstream>
#include <sstream>

namespace {

constexpr int kPlusMinus10V = 3;

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class RecordingsTest : public WindowTest {
protected:
    TReadingBar& bar() const { return form_->reading().bar(); }

    // Loads a table on ±10V with this many channels.
    void load(const QString& name, const std::string& content, int channels) {
        form_->BoardRangeCombo->setCurrentIndex(kPlusMinus10V);
        form_->cbNumDACs->setCurrentIndex(channels - 1);
        writeFile(name, content);
        typeAndLoad(name);
    }

    // The codes of every row, from the blocks of a repeating Play that went
    // once round the table (a block starts at 20 i mod R and wraps).
    std::vector<std::uint16_t> playedOnce() {
        const std::size_t rows = form_->fileRows()->rowCount();
        const std::size_t needed = (rows + 19) / 20;
        const std::size_t before = boardsim::GetCounters().blocks;
        whilePlaying([&] { click(form_->cbForever); },
                     [&](std::size_t blocks) {
                         if (blocks - before < needed) return true;
                         form_->cbForever->setChecked(false);
                         return false;
                     });
        std::vector<std::uint16_t> codes;
        for (const boardsim::CallRecord& b : calls("DACOutputProcess"))
            codes.insert(codes.end(), b.samples.begin(), b.samples.end());
        const std::size_t channels = static_cast<std::size_t>(form_->cbNumDACs->currentIndex() + 1);
        if (codes.size() > rows * channels) codes.resize(rows * channels);
        return codes;
    }
};

class RealRecording : public RecordingsTest,
                      public testing::WithParamInterface<realfiles::Recording> {};

TEST_P(RealRecording, PlaysItsVoltagesOnceItsHintIsApplied) {
    const realfiles::Recording& r = GetParam();
    const std::filesystem::path path = realfiles::RealDir() / r.name;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";
    load(QString::fromLatin1(r.name), FileBytes(path), static_cast<int>(r.voltageColumns.size()));

    ASSERT_TRUE(bar().isVisible());
    EXPECT_EQ(bar().HintLabel->text().toStdString(), "hint: " + realfiles::WindowWhy(r));
    click(bar().ApplyHintButton);

    EXPECT_FALSE(bar().HintLabel->isVisible()) << "a table read as the hint says needs none";
    ASSERT_NE(form_->fileRows(), nullptr) << form_->FileLabel->text().toStdString();
    std::size_t rows = 0;
    for (const auto& [first, last] : r.dataLines)
        rows += last - first + 1;
    EXPECT_EQ(form_->fileRows()->rowCount(), rows);
    EXPECT_EQ(form_->colRanges().size(), r.voltageColumns.size());
    EXPECT_EQ(playedOnce(), realfiles::FileCodes(r, kPlusMinus10V));
}

INSTANTIATE_TEST_SUITE_P(Files, RealRecording, testing::ValuesIn(realfiles::kRecordings),
                         [](const testing::TestParamInfo<realfiles::Recording>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The three real files without voltages read as they do without the bar:
// the same rows and columns, and no hint to apply where pellorin-play gives none.
TEST_F(RecordingsTest, TheFilesWithoutVoltagesReadAsWritten) {
    struct Case {
        const char* name;
        std::size_t rows;
        std::size_t columns;
        const char* hint; // nullptr: none
    };
    const Case cases[] = {
        {"excel_de_semicolon_decimal_comma.csv", 14, 4, "line 1 is a header"},
        {"usbee_spi_decode_decimal_comma.csv", 41, 3, nullptr},
        {"openbci_raw_header_only_no_data.txt", 5, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = realfiles::RealDir() / c.name;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";
        load(QString::fromLatin1(c.name), FileBytes(path), 2);
        ASSERT_NE(form_->fileRows(), nullptr) << form_->FileLabel->text().toStdString();
        EXPECT_EQ(form_->fileRows()->rowCount(), c.rows);
        EXPECT_EQ(form_->fileRows()->columnCount(), c.columns);
        EXPECT_TRUE(form_->reading().reading().asWritten());
        EXPECT_EQ(bar().ApplyHintButton->isVisibleTo(&bar()), c.hint != nullptr);
        if (c.hint) {
            EXPECT_EQ(bar().HintLabel->text(),
                      QStringLiteral("hint: ") + QString::fromLatin1(c.hint));
        }
    }
}

// A time column at `step` seconds (times i * i * step when uneven) and a
// voltage column that rises 0.5 V a row.
std::string TimeTable(double step, bool even, int rows = 40) {
    std::string text = "time\tvolts\n";
    for (int i = 0; i < rows; ++i) {
        std::ostringstream line;
        line.precision(17);
        line << (even ? i * step : i * i * step) << '\t' << i * 0.5 << '\n';
        text += line.str();
    }
    return text;
}

struct TimeCase {
    const char* name;
    double step;
    bool even;
    TTimeUse use;
    int rateAfter;         // the track bar afterwards
    std::size_t rowsAfter; // of the table afterwards
    std::size_t columnsAfter;
    const char* refused; // in the time label, or nothing
};

const TimeCase kTimeCases[] = {
    {"rate_from_1ms", 0.001, true, TTimeUse::Rate, 1000, 41, 1, nullptr},
    {"rate_from_0_5ms", 0.0005, true, TTimeUse::Rate, 2000, 41, 1, nullptr},
    {"rate_refused_uneven", 0.0001, false, TTimeUse::Rate, 1000, 41, 2,
     "column 1 rises with uneven steps"},
    {"rate_refused_fast", 2e-5, true, TTimeUse::Rate, 1000, 41, 2,
     "outside 256 to 8192 Hz; Resample plays it at a rate the board has"},
    // 40 rows at 2 ms span 78 ms: 79 scans at 1000 Hz.
    {"resample_at_1000", 0.002, true, TTimeUse::Resample, 1000, 79, 1, nullptr},
};

class TimeColumn : public RecordingsTest, public testing::WithParamInterface<TimeCase> {};

TEST_P(TimeColumn, EachUseIsOneClickFromTheBar) {
    const TimeCase& c = GetParam();
    load(QStringLiteral("time.tsv"), TimeTable(c.step, c.even), 1);
    ASSERT_TRUE(bar().TimeLabel->isVisible());
    EXPECT_TRUE(
        bar().TimeLabel->text().startsWith(QStringLiteral("column 1 rises like a time axis")))
        << bar().TimeLabel->text().toStdString();
    EXPECT_FALSE(bar().TimeChannelButton->isEnabled()) << "it plays as a channel already";

    click(c.use == TTimeUse::Rate ? bar().TimeRateButton : bar().TimeResampleButton);

    EXPECT_EQ(form_->tbHz->value(), c.rateAfter);
    ASSERT_NE(form_->fileRows(), nullptr);
    EXPECT_EQ(form_->fileRows()->rowCount(), c.rowsAfter);
    EXPECT_EQ(form_->fileRows()->columnCount(), c.columnsAfter);
    if (c.refused) {
        EXPECT_TRUE(bar().TimeLabel->text().contains(QString::fromUtf8(c.refused)))
            << bar().TimeLabel->text().toStdString();
        return;
    }
    EXPECT_FALSE(bar().TimeLabel->text().contains(QStringLiteral("not done")));
    // The time column is no channel now; "Play as a channel" puts it back.
    click(bar().TimeChannelButton);
    EXPECT_EQ(form_->fileRows()->columnCount(), 2u);
    EXPECT_EQ(form_->fileRows()->rowCount(), 41u);
    EXPECT_TRUE(form_->reading().reading().asWritten());
}

INSTANTIATE_TEST_SUITE_P(Uses, TimeColumn, testing::ValuesIn(kTimeCases),
                         [](const testing::TestParamInfo<TimeCase>& info) {
                             return std::string(info.param.name);
                         });

// Resampled at 2000 Hz, 2 ms rows of 0.5 V steps give 0.125 V steps; moving
// the rate resamples again.
TEST_F(RecordingsTest, ResampledValuesFollowTheRate) {
    load(QStringLiteral("time.tsv"), TimeTable(0.002, true, 11), 1);
    form_->tbHz->setValue(2000);
    click(bar().TimeResampleButton);
    ASSERT_NE(form_->fileRows(), nullptr);
    ASSERT_EQ(form_->fileRows()->rowCount(), 41u);
    const std::vector<std::uint16_t> codes = playedOnce();
    ASSERT_EQ(codes.size(), 41u);
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(codes[i], waveform::VoltsToCode(0.125 * static_cast<double>(i), kPlusMinus10V))
            << "scan " << i;

    form_->tbHz->setValue(1000);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    waitForLoad();
    ASSERT_NE(form_->fileRows(), nullptr);
    EXPECT_EQ(form_->fileRows()->rowCount(), 21u);
}

// The Reading… dialog's lines, columns (reordered and left out) and run.
TEST_F(RecordingsTest, ReadingDialogChoosesLinesColumnsAndRun) {
    const std::string text = "header\n"
                             "a\tb\tc\n"
                             "1\t2\t3\n"
                             "4\t5\t6\n"
                             "step 2\n"
                             "7\t8\t9\n";
    load(QStringLiteral("runs.tsv"), text, 2);
    ASSERT_NE(form_->fileRows(), nullptr);

    TReadingDialog dialog(form_.get(), *form_->fileRows(), form_->reading().reading().choice);
    ASSERT_EQ(dialog.ColumnList->count(), 3);
    EXPECT_EQ(dialog.ColumnList->item(1)->text(), QStringLiteral("column 2: b"));
    dialog.SkipLinesSpin->setValue(2);
    EXPECT_EQ(dialog.RunCombo->count(), 4) << "every line, every run, run 1 of 2, run 2 of 2";
    dialog.RunCombo->setCurrentIndex(dialog.RunCombo->findText(QStringLiteral("run 2 of 2")));
    // Columns 3, 1: column 3 moved to the top, column 2 left out.
    dialog.ColumnList->setCurrentRow(2);
    click(dialog.ColumnUpButton);
    click(dialog.ColumnUpButton);
    dialog.ColumnList->item(2)->setCheckState(Qt::Unchecked);
    const waveform::ReadChoice choice = dialog.choice();
    EXPECT_EQ(waveform::ColumnListText(choice.columns), "3,1");
    EXPECT_EQ(choice.skipLines, 2u);
    EXPECT_EQ(choice.run, 2u);

    form_->reading().choose(choice);
    waitForLoad();
    const waveform::Table* table = form_->fileRows();
    ASSERT_NE(table, nullptr) << form_->FileLabel->text().toStdString();
    EXPECT_EQ(table->rowCount(), 1u);
    ASSERT_EQ(table->columnCount(), 2u);
    EXPECT_EQ(table->fileColumn(0), 2u);
    EXPECT_EQ(table->fileColumn(1), 0u);
    EXPECT_EQ(form_->colRanges().size(), 2u);
    EXPECT_EQ(form_->FileLabel->text(), QStringLiteral("runs.tsv - 1 Rows, 2 Cols"));

    // A new load reads the next file as written.
    typeAndLoad(QStringLiteral("runs.tsv"));
    EXPECT_TRUE(form_->reading().reading().asWritten());
    EXPECT_EQ(form_->fileRows()->rowCount(), 6u);
}

} // namespace
