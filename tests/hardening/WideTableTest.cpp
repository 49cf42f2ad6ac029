// Tables with very long lines: the window builds range selectors only for the
// columns the board can play, and the file view lays out only the characters
// in sight, so a line of millions of characters loads and scrolls at once.
#include "WindowFixture.h"

#include "ui/Fonts.h"
#include "ui/LineSource.h"
#include "ui/LineView.h"
#include "waveform/ScanBuffer.h"

#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QScrollBar>
#include <QTest>

namespace {

std::string OneWideRow(int columns) {
    std::string text;
    for (int c = 0; c < columns; ++c) {
        if (c) text += '\t';
        text += std::to_string(c % 10);
    }
    return text + "\n";
}

// The bytes of what one paint of the view records: text drawn is recorded whole.
qsizetype RecordedPaintBytes(TLineView& view) {
    QPicture picture;
    view.viewport()->render(&picture);
    return static_cast<qsizetype>(picture.size());
}

QImage Rendered(TLineView& view) {
    QImage image(view.viewport()->size(), QImage::Format_ARGB32);
    view.viewport()->render(&image);
    return image;
}

class LineViewOfOneLine : public testing::Test {
protected:
    void SetUp() override {
        view_.resize(300, 120);
        view_.setFont(MemoFont());
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }
    void show(const QString& line) {
        view_.setLines(std::make_shared<TTextLines>(QStringList{line}));
        QCoreApplication::processEvents();
    }
    TLineView view_;
};

} // namespace

TEST_F(WindowTest, AMillionColumnsBuildSelectorsOnlyForTheBoardsSixteenOutputs) {
    writeFile("wide.tsv", OneWideRow(1'000'000));
    typeAndLoad("wide.tsv");
    EXPECT_EQ(form_->FileLabel->text(), "wide.tsv - 1 Rows, 1000000 Cols");
    ASSERT_EQ(form_->colRanges().size(), 16u);
    EXPECT_EQ(form_->colRanges().back().ChLabel->text(), "Ch 16");
    EXPECT_EQ(form_->ColRangeGroup->findChildren<QComboBox*>().size(), 16);

    // All 16 channels still play their columns.
    form_->cbNumDACs->setCurrentIndex(15);
    click(form_->PlayButton);
    const auto blocks = calls("DACOutputProcess");
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(blocks[0].samples.size(), 20u * 16);
    for (std::size_t c = 0; c < 16; ++c) // column c holds c % 10 volts
        EXPECT_EQ(blocks[0].samples[c], waveform::VoltsToCode(static_cast<double>(c % 10), 2)) << c;

    // A narrow table afterwards shrinks the panel as usual.
    writeFile("narrow.tsv", "1\t2\n");
    typeAndLoad("narrow.tsv");
    EXPECT_EQ(form_->colRanges().size(), 2u);
}

TEST_F(LineViewOfOneLine, PaintsOnlyTheCharactersInSight) {
    show(QString(200, u'7'));
    const qsizetype shortLine = RecordedPaintBytes(view_);
    show(QString(2'000'000, u'7'));
    const qsizetype longLine = RecordedPaintBytes(view_);
    // Drawn whole, the long line alone would record megabytes.
    EXPECT_LT(longLine, shortLine + 4096);
    view_.horizontalScrollBar()->setValue(view_.horizontalScrollBar()->maximum());
    EXPECT_LT(RecordedPaintBytes(view_), shortLine + 4096);
}

TEST_F(LineViewOfOneLine, AScrolledLineShowsTheSameCharactersAsItsTail) {
    QString line;
    for (int i = 0; i < 5000; ++i)
        line += QString::number(i % 10) + (i % 7 ? "" : "\t");
    show(line);
    const int cw = view_.fontMetrics().horizontalAdvance(u'0');
    ASSERT_GT(cw, 2);
    // Scrolled by k columns and the 2-pixel margin, display column k starts at
    // the left edge: the same pixels as the tail from column k, 2 pixels further left.
    const int k = 1234;
    view_.horizontalScrollBar()->setValue(k * cw + 2);
    const QImage scrolled = Rendered(view_);

    QString shown; // the line with its tabs expanded, as the view draws it
    for (QChar c : line)
        shown += c == u'\t' ? QString(8 - shown.size() % 8, u' ') : QString(c);
    show(shown.mid(k));
    const QImage tail = Rendered(view_);
    ASSERT_EQ(scrolled.size(), tail.size());
    const int width = scrolled.width() - 2, height = view_.fontMetrics().lineSpacing();
    EXPECT_EQ(scrolled.copy(0, 0, width, height), tail.copy(2, 0, width, height));
}
