#pragma once
// The window's side of the player: its events travel to the window's thread
// as queued calls, and there change the status line, raw-data view, caption,
// repeat box and message boxes in the order they happened.
#include "board/PlayerEvents.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>

class TLineSource;
class TMainForm;

class TFormPlayback : public board::PlayerEvents {
public:
    explicit TFormPlayback(TMainForm& form) : form_(form) {}

    // The file a Play's table came from, for the place of a cell that fails.
    // Window thread only, as are the queued calls that read it.
    void remember(std::uint64_t play, const QString& path);

    void converting(std::uint64_t play) override;
    void started(std::uint64_t play, const board::PlayStarted& start) override;
    void blockPlayed(std::uint64_t play, const board::BlockReport& block) override;
    void finished(std::uint64_t play, const board::PlayResult& result) override;

private:
    template <class F> void post(F&& call);
    QString takePath(std::uint64_t play);
    void setStatus(const QString& text);

    void restoreBeforeParsing(std::uint64_t play);

    TMainForm& form_;
    std::map<std::uint64_t, QString> paths_;
    // What the status line and raw-data view showed when a Play said "Parsing file…",
    // until it starts or ends.
    struct Shown {
        QString status;
        std::shared_ptr<const TLineSource> raw;
    };
    std::map<std::uint64_t, Shown> beforeParsing_;
    std::weak_ptr<const TLineSource> shownRaw_; // the raw data the last start showed
};
