// The debug views: lazy lines, selection by mouse and keyboard, copying.
#include "ui/LineView.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A source of many numbered lines that never exist all at once.
class Numbered : public TLineSource {
public:
    // Lines are made from the index only when asked for, so five million of them cost no memory
    // until a paint reads them.
    explicit Numbered(std::size_t count) : count_(count) {}
    std::size_t lineCount() const override { return count_; }
    QString line(std::size_t i) const override {
        // Counts every call to line(); it is mutable because line() is const. The tests use it to
        // bound how many lines one paint asks for.
        ++reads;
        return QStringLiteral("line %1").arg(i);
    }
    std::size_t widthHint() const override { return 12; }
    mutable std::size_t reads = 0;

private:
    std::size_t count_;
};

class LineViewTest : public testing::Test {
protected:
    void SetUp() override {
        view_.resize(300, 200);
        view_.setFont(MemoFont());
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }
    QPoint at(int line, int column) const {
        const QFontMetrics fm = view_.fontMetrics();
        return {2 + column * fm.horizontalAdvance(u'0') + 1, line * fm.lineSpacing() + 2};
    }
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(view_.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view_.viewport(), to);
        // This move carries the left button in its buttons, as a drag does, and is sent to the
        // view after QTest's own move.
        QMouseEvent move(QEvent::MouseMove, to, view_.viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view_.viewport(), &move);
        QTest::mouseRelease(view_.viewport(), Qt::LeftButton, {}, to);
    }

    TLineView view_;
};

} // namespace

TEST_F(LineViewTest, DrawsOnlyTheLinesInSight) {
    auto source = std::make_shared<Numbered>(5'000'000);
    view_.setLines(source);
    view_.repaint();
    EXPECT_GT(source->reads, 0u);
    // A view 200 pixels tall shows a few dozen lines, so fewer than 200 reads shows that the view
    // did not walk the five million.
    EXPECT_LT(source->reads, 200u);
    view_.verticalScrollBar()->setValue(view_.verticalScrollBar()->maximum());
    const std::size_t before = source->reads;
    view_.repaint();
    EXPECT_LT(source->reads - before, 200u);
    const int visible = view_.viewport()->height() / view_.fontMetrics().lineSpacing();
    // The scroll range counts in lines: the count less the lines that fit whole. With 13 visible
    // lines the maximum is 4,999,987.
    EXPECT_EQ(view_.verticalScrollBar()->maximum(), 5'000'000 - visible);
}

TEST_F(LineViewTest, MouseSelectsCharactersAcrossLinesAndCtrlCCopies) {
    view_.setLines(std::make_shared<TTextLines>(QStringList{"abcdef", "ghijkl", "mnopqr"}));
    // From column 2 of the first line to column 3 of the third: the end column is not taken, so
    // the last line gives "mno".
    drag(at(0, 2), at(2, 3));
    EXPECT_EQ(view_.selectedText(), "cdef\nghijkl\nmno");
    view_.setFocus();
    QTest::keyClick(&view_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "cdef\nghijkl\nmno");
}

TEST_F(LineViewTest, SelectionBackwardsAndAcrossTabs) {
    view_.setLines(std::make_shared<TTextLines>(QStringList{"1\t2\t3"}));
    // Column 8 is where the tab after "1" ends: the "2" starts there.
    drag(at(0, 9), at(0, 8));
    EXPECT_EQ(view_.selectedText(), "2");
}

TEST_F(LineViewTest, CtrlASelectsEverything) {
    view_.setLines(std::make_shared<TTextLines>(QStringList{"one", "two"}));
    view_.setFocus();
    QTest::keyClick(&view_, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view_.selectedText(), "one\ntwo");
}

TEST_F(LineViewTest, NewLinesDropTheSelectionAndScrollToTheTop) {
    view_.setLines(std::make_shared<Numbered>(1000));
    view_.verticalScrollBar()->setValue(500);
    view_.selectAll();
    view_.setLines(std::make_shared<TTextLines>(QStringList{"Memo1"}));
    EXPECT_EQ(view_.selectedText(), "");
    EXPECT_EQ(view_.verticalScrollBar()->value(), 0);
    // After clear() the view still has a source, one with no lines, so lines() stays usable.
    view_.clear();
    EXPECT_EQ(view_.lines().lineCount(), 0u);
}
