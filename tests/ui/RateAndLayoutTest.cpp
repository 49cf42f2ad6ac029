// The rate presets and the track bar, and the splitter between the debug views.
#include "WindowFixture.h"

#include "ui/LineView.h"
#include "ui/PlayController.h"
#include "ui/RadioGroup.h"
#include "ui/Splitter.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTest>

// Each preset moves the bar, sets its label and sets the player's rate; the captions carry their &
// accelerators, and every preset rate must lie within the bar's range.
TEST_F(WindowTest, PresetsMoveTheTrackBarAndSetTheRate) {
    struct Case {
        int item;
        const char* caption;
        int hz;
    };
    const Case cases[] = {{0, "&512", 512},
                          {1, "&1,024", 1024},
                          {2, "&4,096", 4096},
                          {4, "&2000", 2000},
                          {3, "1&000", 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The item numbers are the radio group's button order, so 4 comes before 3 in the cases.
        QRadioButton* button = form_->HzRadios->buttons().at(static_cast<std::size_t>(c.item));
        EXPECT_EQ(button->text(), c.caption);
        click(button);
        EXPECT_EQ(form_->HzRadios->itemIndex(), c.item);
        EXPECT_EQ(form_->tbHz->value(), c.hz);
        EXPECT_EQ(form_->lblHz->text(), QString::number(c.hz) + " Hz");
        EXPECT_EQ(form_->plays().player().rate(), c.hz);
        EXPECT_GE(c.hz, form_->tbHz->minimum());
        EXPECT_LE(c.hz, form_->tbHz->maximum());
    }
}

// The bar is moved back to 1000 with its signals blocked and the label is set by hand, so the bar
// shows 1000 while the player stays at 2000; moving a slider to the value it already holds emits
// nothing, so only the preset's own handler can reset the rate.
TEST_F(WindowTest, PresetOfTheTrackBarsOwnPositionStillSetsTheRate) {
    ASSERT_EQ(form_->tbHz->value(), 1000);
    // The player at another rate while the bar rests at the preset's, so only
    // the preset itself can set it: the bar does not move, so it says nothing.
    form_->tbHz->setValue(2000);
    {
        const QSignalBlocker quiet(form_->tbHz);
        form_->tbHz->setValue(1000);
    }
    form_->lblHz->setText("1000 Hz");
    ASSERT_EQ(form_->plays().player().rate(), 2000.0);
    click(form_->HzRadios->buttons().at(3));
    EXPECT_EQ(form_->plays().player().rate(), 1000.0);
    EXPECT_EQ(form_->tbHz->value(), 1000);
    EXPECT_EQ(form_->lblHz->text(), "1000 Hz");
}

TEST_F(WindowTest, TrackBarSetsTheRateAndItsLabel) {
    form_->tbHz->setFocus();
    QTest::keyClick(form_->tbHz, Qt::Key_PageUp);
    // PageUp from 1000 lands on 1512, a page step of 512; End and Home then reach 8192 and 256,
    // the bar's maximum and minimum.
    EXPECT_EQ(form_->tbHz->value(), 1512);
    EXPECT_EQ(form_->plays().player().rate(), 1512.0);
    EXPECT_EQ(form_->lblHz->text(), "1512 Hz");
    QTest::keyClick(form_->tbHz, Qt::Key_End);
    EXPECT_EQ(form_->plays().player().rate(), 8192.0);
    QTest::keyClick(form_->tbHz, Qt::Key_Home);
    EXPECT_EQ(form_->plays().player().rate(), 256.0);
    EXPECT_EQ(form_->lblHz->text(), "256 Hz");
}

namespace {

// Sends a press at the handle's centre, a move dx pixels along x with the left button held, and a
// release, straight to the handle without going through the event queue.
void Drag(QWidget* handle, int dx) {
    const QPoint from(handle->width() / 2, handle->height() / 2);
    const QPoint to = from + QPoint(dx, 0);
    auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

} // namespace

// Dragging the splitter 100 pixels left narrows the count view and moves both the file view and
// its checkbox to follow the handle.
TEST_F(WindowTest, SplitterCarriesShowFileDataAlong) {
    Drag(form_->Splitter1, -100);
    EXPECT_EQ(form_->CountDataMemo->width(), 179);
    EXPECT_EQ(form_->Splitter1->x(), 181);
    EXPECT_EQ(form_->FileDataMemo->geometry(), QRect(186, 33, 170, 209));
    EXPECT_EQ(form_->cbDisplayFile->x(), 181);
    // The new place holds when the window is resized.
    form_->resize(838, 440);
    EXPECT_EQ(form_->cbDisplayFile->x(), 181);
    EXPECT_EQ(form_->FileDataMemo->width(), 270);
}

// A 500-pixel drag right is stopped when the file view reaches its least width of 30, with its
// checkbox still level with the splitter.
TEST_F(WindowTest, SplitterStopsBeforeTheFileViewVanishes) {
    Drag(form_->Splitter1, 500);
    EXPECT_EQ(form_->FileDataMemo->width(), 30);
    EXPECT_EQ(form_->cbDisplayFile->x(), form_->Splitter1->x());
}

// The file splitter widens the file group and its list and moves the main panel right; a large
// drag back leaves the group at 30 wide.
TEST_F(WindowTest, FileSplitterResizesTheFileGroup) {
    Drag(form_->FileSplitter, 40);
    EXPECT_EQ(form_->FileGroup->width(), 225);
    EXPECT_EQ(form_->MainPanel->geometry(), QRect(228, 0, 510, 440));
    EXPECT_EQ(form_->MainFileList->width(), 209);
    Drag(form_->FileSplitter, -300);
    EXPECT_EQ(form_->FileGroup->width(), 30); // no snapping: it keeps its least width
}
