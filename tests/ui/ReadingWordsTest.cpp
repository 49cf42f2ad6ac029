// The window speaks of its own actions: Reading… names each column as its
// recording's header does (the name row's name, the units row's unit), and
// no warning, hint or bar text gives a command-line option.
#include "../waveform/RealRecordings.h"
#include "WindowFixture.h"

#include "ui/FormReading.h"
#include "ui/PlotView.h"
#include "ui/ReadingBar.h"
#include "ui/ReadingDialog.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <fstream>
#include <sstream>

namespace {

// Loads real recordings into the window and reads back what the reading bar, the plot and the
// reading dialog say about them.
class ReadingWords : public WindowTest {
protected:
    TReadingBar& bar() const { return form_->reading().bar(); }

    // Copies the recording byte for byte into the test folder and loads it by typing its name;
    // returns false when the recording is absent, so the caller can skip.
    bool loadReal(const char* name) {
        const std::filesystem::path path = realfiles::RealDir() / name;
        if (!std::filesystem::exists(path)) return false;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        writeFile(QString::fromLatin1(name), bytes.str());
        typeAndLoad(QString::fromLatin1(name));
        return true;
    }

    // The plot's warnings once its preview follows the table.
    std::vector<std::string> plotWarnings() const {
        // Polls up to 2000 times at 5 ms, about ten seconds, until the plot's preview is current;
        // with no preview the list of warnings is empty.
        for (int i = 0; i < 2000 && !form_->WavePlot->current(); ++i)
            QTest::qWait(5);
        const waveform::Preview* p = form_->WavePlot->preview();
        return p ? p->warnings : std::vector<std::string>{};
    }

    QStringList columnItems() const {
        // Builds a reading dialog over the loaded file's rows and the current reading choice, and
        // returns its column list's texts in order.
        TReadingDialog dialog(form_.get(), *form_->fileRows(), form_->reading().reading().choice);
        QStringList items;
        for (int i = 0; i < dialog.ColumnList->count(); ++i)
            items << dialog.ColumnList->item(i)->text();
        return items;
    }
};

TEST_F(ReadingWords, ColumnsAreNamedByTheNameRowWithTheUnitsRowsUnits) {
    struct Case {
        const char* name;
        // With the hint applied the lists put column 1 last, as the expected items show.
        bool hinted; // the hint applied first: the header lines are left out
        QStringList items;
    };
    const Case cases[] = {
        {"picoscope6_export_2ch_units_row.txt",
         true,
         {"column 2: Kanal A (V)", "column 3: Kanal B (V)", "column 1: Frequenz (ms)"}},
        {"agilent_mso7034a_csv_2ch.csv",
         false,
         {"column 1: x-axis (second)", "column 2: 1 (Volt)", "column 3: 2 (Volt)"}},
        {"agilent_mso7034a_csv_2ch.csv",
         true,
         {"column 2: 1 (Volt)", "column 3: 2 (Volt)", "column 1: x-axis (second)"}},
        {"excel_de_semicolon_decimal_comma.csv",
         true,
         {"column 1: x", "column 2: y", "column 3: sy", "column 4: sxr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.hinted ? " hinted" : ""));
        // GTEST_SKIP inside the loop ends the whole test when any recording is absent, not just
        // this case.
        if (!loadReal(c.name)) GTEST_SKIP() << c.name << " is not here";
        if (c.hinted) click(bar().ApplyHintButton);
        ASSERT_NE(form_->fileRows(), nullptr);
        EXPECT_EQ(columnItems(), c.items);
    }
}

TEST_F(ReadingWords, NoWarningOrHintGivesACommandLineOption) {
    for (const realfiles::Recording& r : realfiles::kRecordings) {
        SCOPED_TRACE(r.name);
        if (!loadReal(r.name)) GTEST_SKIP() << r.name << " is not here";
        // The hint, the time label and every plot warning are searched for a double dash.
        QStringList texts{bar().HintLabel->text(), bar().TimeLabel->text()};
        for (const std::string& w : plotWarnings())
            texts << QString::fromStdString(w);
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(QStringLiteral("--"))) << text.toStdString();
    }
    // Where pellorin-play says "--skip-lines 3", the window names Reading….
    if (!loadReal("picoscope6_export_2ch_units_row.txt")) return;
    const std::vector<std::string> warnings = plotWarnings();
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        "lines 1, 2 and 3 hold no number: they play as 0 V on every channel; "
                        "Reading\u2026 (3 lines left out) leaves them out"),
              warnings.end());
}

} // namespace
