// The window at every size from the design size up: no control covers
// another, the plot grows with the window, and the bar under the plot moves
// the border between it and the debug views.
#include "WindowFixture.h"

#include "board/PlayTexts.h"
#include "ui/PlotView.h"
#include "ui/RowSplitter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>

#include <string>
#include <vector>

namespace {

// Where a child shows something: a label and a check box only where their
// text (and box) are; their fixed places may be wider than that.
QRect Occupied(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty()) return {};
        const QFontMetrics fm = label->fontMetrics();
        const QRect line = fm.boundingRect(label->contentsRect(),
                                           static_cast<int>(label->alignment()), label->text());
        return fm.tightBoundingRect(label->text())
            .translated(line.left(), line.top() + fm.ascent())
            .translated(label->pos());
    }
    if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect click = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box);
        return click.translated(box->pos());
    }
    return w->geometry();
}

// Pairs of visible siblings under `container` whose places overlap.
std::vector<std::string> Overlaps(const QWidget* container) {
    std::vector<const QWidget*> kids;
    for (const QObject* o : container->children())
        if (const auto* w = qobject_cast<const QWidget*>(o); w && w->isVisible() && !w->isWindow())
            kids.push_back(w);
    std::vector<std::string> found;
    for (std::size_t i = 0; i < kids.size(); ++i)
        for (std::size_t j = i + 1; j < kids.size(); ++j)
            if (Occupied(kids[i]).intersects(Occupied(kids[j])))
                found.push_back(kids[i]->objectName().toStdString() + " / " +
                                kids[j]->objectName().toStdString());
    return found;
}

const QSize kSizes[] = {{738, 440},  {754, 479},   {800, 520},  {938, 540}, {1100, 700},
                        {1600, 980}, {2400, 1400}, {740, 1000}, {1600, 441}};

} // namespace

TEST_F(WindowTest, NoControlCoversAnotherAtAnySizeAndThePlotGrowsWithTheWindow) {
    form_->show();
    form_->PlayReportLabel->setText(QString::fromStdString(board::PlayingText(1400000, 8192, '.')));
    int lastHeight = 0, lastWindowHeight = 0;
    for (const QSize& size : kSizes) {
        form_->resize(size);
        EXPECT_EQ(form_->size(), size);
        for (const QWidget* container : {static_cast<QWidget*>(form_.get()), form_->MainPanel,
                                         form_->Panel2, static_cast<QWidget*>(form_->FileGroup)})
            EXPECT_EQ(Overlaps(container), std::vector<std::string>{})
                << size.width() << " x " << size.height();
        const int plotHeight = form_->WavePlot->height();
        if (size.height() > lastWindowHeight) {
            EXPECT_GT(plotHeight, lastHeight) << size.height();
        }
        if (size.height() == 440) {
            EXPECT_EQ(form_->WavePlot->geometry(), QRect(8, 98, 534, 60));
        }
        lastHeight = plotHeight;
        lastWindowHeight = size.height();
    }
}

TEST_F(WindowTest, LargeWindowGivesTheTracesTwoFifthsOfItsHeight) {
    form_->resize(1600, 980);
    const TPlotView& plot = *form_->WavePlot;
    const TPlotFrame f = PlotFrame(plot.rect(), plot.fontMetrics(), nullptr, {});
    EXPECT_GE(f.traces.height(), 980 * 2 / 5);
}

TEST_F(WindowTest, WindowDoesNotShrinkBelowTheDesignSize) {
    form_->show();
    form_->resize(500, 330);
    EXPECT_GE(form_->width(), 738);
    EXPECT_GE(form_->height(), 440);
    EXPECT_EQ(Overlaps(form_->MainPanel), std::vector<std::string>{});
}

TEST_F(WindowTest, BarUnderThePlotMovesTheBorderToTheDebugViews) {
    form_->show();
    form_->resize(938, 540);
    TRowSplitter* bar = form_->PlotSplitter;
    const int plotBefore = form_->WavePlot->height();
    const int debugBefore = form_->GroupBox2->height();
    auto drag = [bar](int dy) {
        const QPoint from(bar->width() / 2, 0);
        auto send = [bar](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, bar->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(bar, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, from + QPoint(0, dy), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from + QPoint(0, dy), Qt::NoButton);
    };
    drag(40);
    EXPECT_EQ(form_->WavePlot->height(), plotBefore + 40);
    EXPECT_EQ(form_->GroupBox2->height(), debugBefore - 40);
    EXPECT_EQ(bar->y(), form_->WavePlot->geometry().bottom() + 1);
    EXPECT_EQ(Overlaps(form_->MainPanel), std::vector<std::string>{});
    // Past its ends it stops: the plot keeps its designed height at least, and
    // the controls beside the debug views stay above Repeat and Play.
    drag(-1000);
    EXPECT_EQ(form_->WavePlot->height(), 60);
    drag(2000);
    EXPECT_EQ(Overlaps(form_->MainPanel), std::vector<std::string>{});
    EXPECT_LT(form_->BufDepth1Button->geometry().bottom(), form_->cbForever->y());
    // The choice holds when the window is resized.
    form_->resize(938, 640);
    EXPECT_EQ(Overlaps(form_->MainPanel), std::vector<std::string>{});
}

TEST_F(WindowTest, PlotShowsAloneInItsOwnWindowAndComesBack) {
    form_->show();
    form_->ShowPlotAlone(true);
    QWidget* alone = form_->WavePlot->parentWidget();
    ASSERT_TRUE(alone->isWindow());
    EXPECT_TRUE(alone->isVisible());
    EXPECT_EQ(form_->WavePlot->size(), alone->size());
    alone->resize(1000, 700);
    EXPECT_EQ(form_->WavePlot->size(), QSize(1000, 700));
    // The main window's layout leaves it where it is.
    form_->resize(900, 600);
    EXPECT_EQ(form_->WavePlot->size(), QSize(1000, 700));
    alone->close();
    EXPECT_FALSE(form_->plotAlone());
    EXPECT_EQ(form_->WavePlot->parentWidget(), form_->MainPanel);
    EXPECT_EQ(form_->WavePlot->y(), 98);
    EXPECT_EQ(form_->WavePlot->width(), 534 + 162);
    form_->resize(738, 440);
    EXPECT_EQ(form_->WavePlot->geometry(), QRect(8, 98, 534, 60));
}
