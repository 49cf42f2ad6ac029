// The window as it opens: controls, texts, selections, places, what each
// control follows on resize, tab order, and the window font rule.
#include "WindowFixture.h"

#include "ui/LineView.h"
#include "ui/MessageFont.h"
#include "ui/PlayController.h"
#include "ui/RadioGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

// Collects a combo's item texts in index order, so comparing the result checks both the items and
// their order; an empty combo gives an empty list.
QStringList Items(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// One control's expected geometry, relative to its parent: `designed` at the window's opening size
// of 738 x 440, `grown` once the window is 938 x 540.
struct Place {
    const char* name;
    QRect designed;
    QRect grown; // after the window grew by 200 x 100
};

// Places inside each control's parent. The hidden per-channel panel takes no
// room, so the file label sits right under the top panel. Of the height the
// window gains, the plot above the debug views takes three quarters: what
// lies below it moves down by as much.
const Place kPlaces[] = {
    {"FileGroup", {0, 0, 185, 440}, {0, 0, 185, 540}},
    {"FileSplitter", {185, 0, 3, 440}, {185, 0, 3, 540}},
    {"MainPanel", {188, 0, 550, 440}, {188, 0, 750, 540}},
    {"MainDriveCombo", {8, 16, 169, 19}, {8, 16, 169, 19}},
    {"MainDirList", {8, 40, 169, 97}, {8, 40, 169, 97}},
    {"MainFileList", {8, 144, 169, 268}, {8, 144, 169, 368}},
    {"MainFileEdit", {8, 419, 169, 21}, {8, 519, 169, 21}},
    {"Panel2", {0, 0, 550, 73}, {0, 0, 750, 73}},
    {"GroupBox1", {0, 0, 161, 73}, {0, 0, 161, 73}},
    {"BoardRangeCombo", {8, 16, 145, 21}, {8, 16, 145, 21}},
    {"HzRadios", {161, 0, 161, 73}, {161, 0, 161, 73}},
    {"tbHz", {328, 8, 214, 33}, {328, 8, 414, 33}},
    {"lblHz", {336, 40, 198, 25}, {336, 40, 398, 25}},
    {"FileLabel", {0, 73, 550, 24}, {0, 73, 750, 24}},
    {"PlayReportLabel", {118, 419, 248, 17}, {318, 519, 248, 17}},
    {"Label1", {381, 176, 93, 13}, {581, 251, 93, 13}},
    {"LoadButton", {8, 411, 75, 25}, {8, 511, 75, 25}},
    {"PlayButton", {373, 411, 169, 25}, {573, 511, 169, 25}},
    {"cbForever", {373, 389, 169, 17}, {573, 489, 169, 17}},
    {"cbNumDACs", {381, 192, 145, 21}, {581, 267, 145, 21}},
    {"GroupBox2", {8, 160, 358, 244}, {8, 235, 558, 269}},
    {"Panel1", {2, 15, 354, 18}, {2, 15, 554, 18}},
    {"cbDisplayBuffer", {0, 0, 217, 17}, {0, 0, 217, 17}},
    {"cbDisplayFile", {104, 16, 112, 17}, {104, 16, 112, 17}},
    {"CountDataMemo", {2, 33, 279, 209}, {2, 33, 279, 234}},
    {"Splitter1", {281, 33, 5, 209}, {281, 33, 5, 234}},
    {"FileDataMemo", {286, 33, 70, 209}, {286, 33, 270, 234}},
    {"cbPadRaw", {96, 416, 97, 17}, {96, 516, 97, 17}},
    {"BufDepthButton", {376, 216, 161, 25}, {576, 291, 161, 25}},
    {"BufDepth256Button", {376, 248, 161, 25}, {576, 323, 161, 25}},
    {"BufDepth1Button", {376, 288, 161, 25}, {576, 363, 161, 25}},
};

} // namespace

// Checks the window's state straight after the fixture opens it, before any file is loaded or
// played.
TEST_F(WindowTest, OpensWithTheFormsTextsAndSelections) {
    TMainForm& f = *form_;
    EXPECT_EQ(f.windowTitle(), "Pellorin");
    EXPECT_EQ(f.size(), QSize(738, 440));
    EXPECT_EQ(f.FileGroup->title(), "File");
    EXPECT_EQ(f.GroupBox1->title(), "Board Range");
    EXPECT_EQ(f.HzRadios->title(), "Sample Hz");
    EXPECT_EQ(f.GroupBox2->title(), " Debug Data Display ");
    EXPECT_TRUE(f.ColRangeGroup->title().startsWith(" per-Channel Ranges derived from file's"));
    EXPECT_TRUE(f.ColRangeGroup->isHidden());
    EXPECT_EQ(Items(f.BoardRangeCombo), (QStringList{"0-5V", "±5V", "0-10V", "±10V"}));
    // Index 2 is "0-10V", so the board range starts at 0-10V, not ±10V.
    EXPECT_EQ(f.BoardRangeCombo->currentIndex(), 2);
    QStringList counts;
    for (int n = 1; n <= 16; ++n)
        counts << QString::number(n);
    EXPECT_EQ(Items(f.cbNumDACs), counts);
    // The current text is "8", which is index 7 in the list of 1 to 16.
    EXPECT_EQ(f.cbNumDACs->currentText(), "8");
    EXPECT_EQ(f.cbNumDACs->maxVisibleItems(), 16);
    QStringList captions;
    for (const QRadioButton* b : f.HzRadios->buttons())
        captions << b->text();
    EXPECT_EQ(captions, (QStringList{"&512", "&1,024", "&4,096", "1&000", "&2000"}));
    // Radio 3 is "1&000", which matches the track bar's starting value of 1000 and the "1000 Hz"
    // label.
    EXPECT_EQ(f.HzRadios->itemIndex(), 3);
    EXPECT_EQ(f.tbHz->minimum(), 256);
    EXPECT_EQ(f.tbHz->maximum(), 8192);
    EXPECT_EQ(f.tbHz->pageStep(), 512);
    EXPECT_EQ(f.tbHz->tickInterval(), 1000);
    EXPECT_EQ(f.tbHz->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(f.tbHz->value(), 1000);
    EXPECT_EQ(f.lblHz->text(), "1000 Hz");
    // No rate has reached the board yet; the player's is the one the track bar shows.
    EXPECT_TRUE(calls("DACOutputProcess").empty());
    // The player already holds the track bar's rate even though no call has reached the board yet.
    EXPECT_EQ(f.plays().player().rate(), f.tbHz->value());
    EXPECT_EQ(f.FileLabel->text(), "");
    EXPECT_EQ(f.PlayReportLabel->text(), "");
    EXPECT_EQ(f.Label1->text(), "number of channels");
    EXPECT_EQ(f.LoadButton->text(), "&Load File");
    EXPECT_EQ(f.PlayButton->text(), "&Play");
    EXPECT_FALSE(f.PlayButton->isEnabled());
    EXPECT_EQ(f.cbForever->text(), "Repeat While Checked");
    EXPECT_FALSE(f.cbForever->isChecked());
    EXPECT_EQ(f.cbDisplayBuffer->text(), "Show &Raw Data");
    EXPECT_TRUE(f.cbDisplayBuffer->isChecked());
    EXPECT_EQ(f.cbDisplayFile->text(), "Show &File Data");
    EXPECT_TRUE(f.cbDisplayFile->isChecked());
    EXPECT_EQ(f.cbPadRaw->text(), "Pad raw data");
    EXPECT_TRUE(f.cbPadRaw->isChecked());
    EXPECT_EQ(f.BufDepthButton->text(), "Configure Buffer for 20 deep");
    EXPECT_EQ(f.BufDepth256Button->text(), "Configure Buffer for 256 deep");
    EXPECT_EQ(f.BufDepth1Button->text(), "Configure Ring for 1 deep (?)");
    EXPECT_EQ(f.MainFileEdit->text(), "*.tsv");
    EXPECT_EQ(viewLines(f.CountDataMemo), QStringList{"Memo1"});
    EXPECT_EQ(viewLines(f.FileDataMemo), QStringList{"Memo2"});
    EXPECT_EQ(f.CountDataMemo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(f.FileDataMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(f.colRanges().empty());
    // No table is loaded, so there are no column ranges and no file rows, and Play stays disabled.
    EXPECT_TRUE(f.fileRows() == nullptr);
}

// Checks every place three times: at the designed size, after growing, and after shrinking back.
// The last pass catches anchors that drift instead of returning exactly. For example, MainFileList
// takes all 100 px of added height (268 to 368). FileDataMemo takes all 200 px of added width (70
// to 270). GroupBox2 moves down 75 px, three quarters of the 100, and grows by the remaining 25.
TEST_F(WindowTest, ControlsSitAtTheirPlacesAndFollowTheirEdgesOnResize) {
    for (const Place& p : kPlaces) {
        // A missing control stops the test at this assert, because the loops below dereference the
        // lookup without checking it.
        const QWidget* w = form_->findChild<QWidget*>(p.name);
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), p.designed) << p.name;
    }
    // This is the designed size plus 200 x 100.
    form_->resize(938, 540);
    for (const Place& p : kPlaces)
        EXPECT_EQ(form_->findChild<QWidget*>(p.name)->geometry(), p.grown) << p.name;
    form_->resize(738, 440);
    for (const Place& p : kPlaces)
        EXPECT_EQ(form_->findChild<QWidget*>(p.name)->geometry(), p.designed) << p.name;
}

// Compares only the controls listed here, in order. Any other widget in the focus chain, such as a
// splitter or a panel, is skipped.
TEST_F(WindowTest, TabWalksTheControlsInTheFormsOrder) {
    const TMainForm& f = *form_;
    std::vector<const QWidget*> expected{f.MainDriveCombo, f.MainDirList, f.MainFileList,
                                         f.MainFileEdit, f.BoardRangeCombo};
    // The radio buttons come in the group's button order, between the range combo and the track
    // bar.
    for (const QRadioButton* b : f.HzRadios->buttons())
        expected.push_back(b);
    expected.insert(expected.end(),
                    std::initializer_list<const QWidget*>{
                        f.tbHz, f.LoadButton, f.PlayButton, f.cbForever, f.cbNumDACs,
                        f.CountDataMemo, f.FileDataMemo, f.cbDisplayBuffer, f.cbDisplayFile,
                        f.cbPadRaw, f.BufDepthButton, f.BufDepth256Button, f.BufDepth1Button});
    std::vector<const QWidget*> chain;
    const QWidget* w = f.MainDriveCombo;
    // The do-while records MainDriveCombo itself before the wrap check, which would otherwise end
    // the walk at once.
    do {
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != f.MainDriveCombo && chain.size() < expected.size());
    EXPECT_EQ(chain, expected);
}

// Both memos must keep their own 11 px monospaced font rather than inherit the window font checked
// below.
TEST_F(WindowTest, MemosUseTheirOwnMonospacedFont) {
    for (const TLineView* memo : {form_->CountDataMemo, form_->FileDataMemo}) {
        EXPECT_EQ(memo->font().family(), "Lucida Console");
        EXPECT_EQ(memo->font().pixelSize(), 11);
        EXPECT_EQ(memo->font().styleHint(), QFont::Monospace);
    }
}

// Builds the expected font by applying the same rule to an 8-point font with the live query's
// answer. This checks that the window uses the rule rather than any fixed face or size. The load
// button must inherit the result.
TEST_F(WindowTest, WindowFontIsTheMessageFontRule) {
    QFont expected;
    expected.setPointSize(8);
    UseMessageFont(expected, QueryMessageFont());
    EXPECT_EQ(form_->font().family(), expected.family());
    EXPECT_EQ(form_->font().pixelSize(), expected.pixelSize());
    EXPECT_EQ(form_->LoadButton->font().pixelSize(), expected.pixelSize());
}

// The pixel size is three quarters of the magnitude of the height, with halves rounded to even.
// For example, -12 gives 9, -14 gives 10.5 then 10, -10 gives 7.5 then 8, and -6 gives 4.5 then 4.
// Non-halves round to nearest: -13 gives 9.75 then 10, and -11 gives 8.25 then 8. The starting
// 8-point size and family are replaced.
TEST(MessageFont, AnsweredQuerySetsThreeQuartersOfTheHeightHalvesToEven) {
    struct Case {
        int height;
        int size;
    };
    const Case cases[] = {{-12, 9}, {-11, 8}, {-13, 10}, {-14, 10}, {-10, 8}, {-6, 4}, {-2, 2}};
    for (const Case& c : cases) {
        QFont font(QStringLiteral("Something"));
        font.setPointSize(8);
        UseMessageFont(font, TMessageFont{c.height, QStringLiteral("Segoe UI")});
        EXPECT_EQ(font.pixelSize(), c.size) << c.height;
        EXPECT_EQ(font.family(), "Segoe UI");
    }
}

// A 40-character face is cut to its first 32 characters.
TEST(MessageFont, FaceNameIsCutAfter32Characters) {
    QFont font;
    UseMessageFont(font, TMessageFont{-12, QString(40, u'x')});
    EXPECT_EQ(font.family(), QString(32, u'x'));
}

// With no answer, the family becomes Tahoma and the pixel size takes the font's point number. For
// example, 8 points gives 8 px and 11 points gives 11 px.
TEST(MessageFont, FailedQueryKeepsTheSizeInTahoma) {
    for (int points : {8, 11}) {
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPointSize(points);
        UseMessageFont(font, std::nullopt);
        EXPECT_EQ(font.family(), "Tahoma");
        EXPECT_EQ(font.pixelSize(), points);
    }
}

// Uses the platform's real query rather than a made-up answer. It must answer with a negative
// height and a non-empty face.
TEST(MessageFont, QueryAnswersWithANegativeHeight) {
    const std::optional<TMessageFont> answer = QueryMessageFont();
    ASSERT_TRUE(answer.has_value());
    EXPECT_LT(answer->height, 0);
    EXPECT_FALSE(answer->face.isEmpty());
}

// When shown, the 64-px-tall per-channel panel sits at y 73 and pushes the file label to 73 + 64 =
// 137. Hiding the panel brings the label back to 73.
TEST_F(WindowTest, ShownPerChannelPanelPushesTheFileLabelToItsDesignedPlace) {
    form_->ColRangeGroup->show();
    EXPECT_EQ(form_->ColRangeGroup->geometry(), QRect(0, 73, 550, 64));
    EXPECT_EQ(form_->FileLabel->geometry(), QRect(0, 137, 550, 24));
    form_->ColRangeGroup->hide();
    EXPECT_EQ(form_->FileLabel->geometry(), QRect(0, 73, 550, 24));
}
