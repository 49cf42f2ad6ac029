#pragma once
// The window's side of a load under way: the file label says what is read
// and how far (the empty plot says the same), a Cancel button stands at the
// label's end, and the loader's calls reach the window's thread.
#include "ui/TableLoader.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QPushButton;
class TCallMailbox;
class TPlotView;

class TFormLoading : public QObject {
public:
    struct Window {
        std::function<void(const std::shared_ptr<const waveform::FileText>&)> text;
        std::function<void(TLoadOutcome)> done;
        std::function<void()> cancelled; // the user stopped the load
    };
    TFormLoading(QLabel& label, TPlotView& plot, Window hooks);
    ~TFormLoading() override; // stops the load under way and waits for its thread

    // Stops the load under way and reads path as reading says (a table read
    // as it stands converted for convert as it is read); name: the file's
    // name as the label shows it. outer stops it too (a quit signal).
    void start(std::string path, TReading reading, waveform::ConversionSettings convert,
               const QString& name, waveform::StopToken outer);
    // Cancel or Esc: the load stops and the window hears it was cancelled.
    void cancel();
    // Another table takes the load's place: it stops, and nothing is said.
    void drop();
    bool loading() const { return loader_->loading(); }

    // At the file label's end while a load runs.
    QPushButton* CancelLoadButton;

private:
    void showProgress();
    void ended();

    QLabel& label_;
    TPlotView& plot_;
    Window hooks_;
    QString name_;
    QTimer progressTimer_;
    // Before the loader: the loader's thread has ended before its undelivered calls go.
    std::unique_ptr<TCallMailbox> mailbox_;
    std::unique_ptr<TTableLoader> loader_;
};
