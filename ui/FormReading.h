#pragma once
// The window's side of reading a table: which file is read and how (the
// user's choice, kept until another file is loaded), the bar under the plot
// that offers the hint and the time column's uses, and the Reading… dialog.
// A changed choice reads the file again through the window's own load.
#include "ui/TableReading.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QWidget;
class TPlotView;
class TReadingBar;

class TFormReading : public QObject {
public:
    struct Window {
        std::function<void()> readAgain; // the window's load, with reading()
        std::function<int()> rate;       // the rate Play takes
        std::function<void(int)> setRate;
    };
    // The bar is made in barParent, under the plot.
    TFormReading(TPlotView& plot, QWidget& barParent, QWidget& window, Window hooks);
    ~TFormReading() override;

    // A new file (the file system's bytes), read as written.
    void start(const std::string& path);
    // The file was read as reading() chose (ReadTable, on the loader's
    // thread): the bar follows; returns the table that plays.
    waveform::LoadedTable readDone(TReadTable read);
    // The read failed: nothing to offer.
    void failed();

    const TReading& reading() const { return reading_; }
    const std::string& path() const { return path_; }
    TReadingBar& bar() const { return *bar_; }

    // In the plot's menu and on the window (Ctrl+R): opens the Reading… dialog.
    QAction* ReadingAction;

    // What the bar's buttons do.
    void applyHint();
    void useTime(TTimeUse use);
    // Asks for lines left out, columns and run; a changed choice reads again.
    void openReading();
    // Reads with this choice (the dialog's answer).
    void choose(const waveform::ReadChoice& choice);
    // The window's rate moved: resampled values follow it.
    void rateChanged(int hz);

private:
    void offer();
    void readAgain();

    QWidget& window_;
    Window hooks_;
    TReadingBar* bar_;
    std::string path_;
    TReading reading_;
    std::optional<waveform::ReadingHint> hint_;
    std::optional<waveform::TimeAxis> axis_;
    std::shared_ptr<const waveform::Table> recorded_;
    std::string refused_;
    std::string warning_;
    bool readQueued_ = false;
};
