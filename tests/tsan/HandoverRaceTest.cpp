// A deliberate race between the player's thread and the window's: the
// player's events write a block count with no lock and no atomic, a timer on
// the window's thread reads it. ThreadSanitizer must report it under
// tests/tsan.supp: Qt's frames below the window's read must not hide it. Run
// only in the ThreadSanitizer build, where it passes when the report shows
// this file's lines (tests/tsan/CMakeLists.txt).
#include "board/Player.h"
#include "waveform/Table.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

class RacyEvents : public board::PlayerEvents {
public:
    void converting(std::uint64_t) override {}
    void started(std::uint64_t, const board::PlayStarted&) override {}
    void blockPlayed(std::uint64_t, const board::BlockReport& block) override {
        blocks = block.number + 1; // the race: a plain write on the player's thread
    }
    void finished(std::uint64_t, const board::PlayResult&) override { done.store(true); }

    std::uint64_t blocks = 0;
    std::atomic<bool> done{false};
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::string text;
    for (int row = 0; row < 100; ++row)
        text += std::to_string(row % 10) + "\n";
    board::PlayRequest request;
    request.settings.boardRange = 0;
    request.settings.channels = 1;
    request.table = waveform::LoadTableText(text, "race").table;
    request.scanLimit = 20 * 2000;

    RacyEvents events;
    board::Player player(events, board::Player::Options{.realTime = false});
    std::uint64_t seen = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        seen = events.blocks; // the race: a plain read on the window's thread, under Qt's frames
        if (events.done.load()) QCoreApplication::quit();
    });
    timer.start(1);
    player.play(std::move(request));
    QCoreApplication::exec();
    std::printf("the window saw %llu blocks\n", static_cast<unsigned long long>(seen));
    return 0;
}
