// The hidden per-channel range panel: one entry per column, grown and shrunk
// by loads, following the board range the user picks.
#include "WindowFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTest>

namespace {

// Reads each column entry's combo index in column order, so one vector compares every entry's
// selection at once.
std::vector<int> Selections(const TMainForm& form) {
    std::vector<int> out;
    for (const TColRange& e : form.colRanges())
        out.push_back(e.ChCombo->currentIndex());
    return out;
}

// Steps the combo one arrow key at a time, so the change comes as user input rather than from
// setCurrentIndex; for example, from index 2 to 3 takes one Down press.
void PickBoardRange(TMainForm& form, int index) {
    QComboBox* combo = form.BoardRangeCombo;
    combo->setFocus();
    while (combo->currentIndex() < index)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index)
        QTest::keyClick(combo, Qt::Key_Up);
}

} // namespace

TEST_F(WindowTest, FirstLoadBuildsOneEntryPerColumn) {
    writeFile("three.tsv", NumberRows(5, 3));
    chooseAndLoad("three.tsv");
    ASSERT_EQ(form_->colRanges().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const TColRange& e = form_->colRanges()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.ChLabel->text(), QStringLiteral("Ch %1").arg(i + 1));
        EXPECT_EQ(e.ChLabel->alignment(), Qt::AlignCenter);
        // Entries sit 72 pixels apart, starting 8 pixels in, so the third entry (i = 2) has x =
        // 152.
        EXPECT_EQ(e.ChLabel->geometry(), QRect(72 * static_cast<int>(i) + 8, 16, 64, 16));
        EXPECT_EQ(e.ChCombo->geometry(), QRect(72 * static_cast<int>(i) + 8, 32, 64, 21));
        EXPECT_EQ(e.ChLabel->parentWidget(), form_->ColRangeGroup);
        EXPECT_EQ(e.ChCombo->parentWidget(), form_->ColRangeGroup);
        EXPECT_EQ(e.ChCombo->count(), 4);
        EXPECT_EQ(e.ChCombo->itemText(3), "±10V");
        // A new entry starts at index 2, the board range combo's index after SetDefaults.
        EXPECT_EQ(e.ChCombo->currentIndex(), 2);
    }
    EXPECT_TRUE(form_->ColRangeGroup->isHidden());
}

TEST_F(WindowTest, EntriesGrowShrinkAndKeepTheirSelections) {
    writeFile("three.tsv", NumberRows(5, 3));
    writeFile("five.tsv", NumberRows(5, 5));
    writeFile("one.tsv", NumberRows(5, 1));
    writeFile("words.tsv", "a\tb\nc\td\n");
    chooseAndLoad("three.tsv");
    const QPointer<QComboBox> first = form_->colRanges()[0].ChCombo;
    const QPointer<QLabel> firstLabel = form_->colRanges()[0].ChLabel;
    first->setCurrentIndex(0);

    form_->BoardRangeCombo->setCurrentIndex(1); // set from the program: no change event
    chooseAndLoad("five.tsv");
    // Entries 0 to 2 keep their selections (the user's 0, then 2 and 2), while the two new ones
    // take the board range's current index 1, even though it was set from code.
    EXPECT_EQ(Selections(*form_), (std::vector<int>{0, 2, 2, 1, 1}));
    // Growing reuses the existing widgets; the QPointers show whether a widget survives or is
    // deleted.
    EXPECT_EQ(form_->colRanges()[0].ChCombo, first.data());
    EXPECT_EQ(form_->colRanges()[4].ChLabel->text(), "Ch 5");

    const QPointer<QComboBox> last = form_->colRanges()[4].ChCombo;
    chooseAndLoad("one.tsv");
    EXPECT_EQ(Selections(*form_), std::vector<int>{0});
    EXPECT_EQ(form_->colRanges()[0].ChLabel, firstLabel.data());
    // Shrinking deletes the removed entries' widgets, which nulls the QPointer and leaves one
    // combo in the group.
    EXPECT_TRUE(last.isNull());
    EXPECT_EQ(form_->ColRangeGroup->findChildren<QComboBox*>().size(), 1);

    chooseAndLoad("words.tsv");
    // A table of words counts 0 columns, so every entry goes, the first included.
    EXPECT_EQ(form_->FileLabel->text(), "words.tsv - 2 Rows, 0 Cols");
    EXPECT_TRUE(form_->colRanges().empty());
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(form_->ColRangeGroup->findChildren<QLabel*>().isEmpty());
}

TEST_F(WindowTest, EntriesFollowTheBoardRangeTheUserPicks) {
    writeFile("three.tsv", NumberRows(5, 3));
    chooseAndLoad("three.tsv");
    PickBoardRange(*form_, 3);
    EXPECT_EQ(form_->BoardRangeCombo->currentText(), "±10V");
    EXPECT_EQ(Selections(*form_), (std::vector<int>{3, 3, 3}));
    EXPECT_TRUE(form_->PlayButton->isEnabled());
    // Loading the same table again keeps the entries' selections.
    chooseAndLoad("three.tsv");
    EXPECT_EQ(Selections(*form_), (std::vector<int>{3, 3, 3}));
}

TEST_F(WindowTest, PlayScalesCellsByTheRangeTheUserPicked) {
    std::string text;
    for (int r = 0; r < 20; ++r)
        text += "5\n";
    writeFile("five.tsv", text);
    chooseAndLoad("five.tsv");
    PickBoardRange(*form_, 3);
    // The index is the channel count minus one, so 0 plays a single channel.
    form_->cbNumDACs->setCurrentIndex(0);
    click(form_->PlayButton);
    const auto blocks = calls("DACOutputProcess");
    ASSERT_EQ(blocks.size(), 1u);
    // Range index 3 is the call's second argument; the sample is (5 + 10) / 20 of 0x10000, which
    // is 49152 = 0xC000.
    EXPECT_EQ(calls("DACSetBoardRange")[0].args[1], 3u);
    // 5 V on ±10 V is three quarters of the span.
    EXPECT_EQ(blocks[0].samples[0], 0xC000u);
}
