#pragma once
// The window's side of the player: its events travel to the window's thread
// through a mailbox (CallMailbox.h), and there change the status line, raw-data view, caption,
// repeat box and message boxes in the order they happened.
#include "board/PlayerEvents.h"
#include "ui/CallMailbox.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QLabel;
class QWidget;
class TLineSource;
class TLineView;

// The controls a Play's events change, and what the window does as a Play
// starts and ends.
struct TPlaybackView {
    QWidget* window = nullptr; // its caption and the parent of its boxes
    QLabel* status = nullptr;
    TLineView* raw = nullptr;
    QCheckBox* showRaw = nullptr;
    QCheckBox* repeat = nullptr;
    std::function<void(std::uint64_t, const board::PlayStarted&)> started;
    // The name of the file a Play's table came from, for the place of a cell that fails.
    std::function<QString(std::uint64_t)> fileName;
    std::function<void(std::uint64_t, const board::PlayResult&)> ended;
};

class TFormPlayback : public board::PlayerEvents {
public:
    explicit TFormPlayback(TPlaybackView view) : view_(std::move(view)) {}

    void converting(std::uint64_t play) override;
    void started(std::uint64_t play, const board::PlayStarted& start) override;
    void blockPlayed(std::uint64_t play, const board::BlockReport& block) override;
    void finished(std::uint64_t play, const board::PlayResult& result) override;

private:
    template <class F> void post(F&& call);
    void setStatus(const QString& text);

    void restoreBeforeParsing(std::uint64_t play);

    TPlaybackView view_;
    TCallMailbox mailbox_; // made on the window's thread, with the window
    // What the status line and raw-data view showed when a Play said "Parsing file…",
    // until it starts or ends.
    struct Shown {
        QString status;
        std::shared_ptr<const TLineSource> raw;
    };
    std::map<std::uint64_t, Shown> beforeParsing_;
    std::weak_ptr<const TLineSource> shownRaw_; // the raw data the last start showed
};
