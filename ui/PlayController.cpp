/*
 * Keeps the record of the loaded file and a copy of it for every Play handed to the pipeline's
 * playback, keyed by the number playback returns. started looks that copy up to build the stream
 * source with the file's summary, and fileName reads its name. ended erases the copy and clears
 * the stream only when no Play remains. A close requested while Plays run stops the player and is
 * released exactly once through takeHeldClose.
 */
#include "ui/PlayController.h"

#include <utility>

void TPlayController::reading(QString name, QString path) {
    // The summary is empty and the table null until loaded() arrives.
    file_ = TLoadedFile{std::move(name), std::move(path), {}, nullptr};
}

void TPlayController::loaded(std::shared_ptr<const waveform::Table> table, QString summary) {
    file_.table = std::move(table);
    file_.summary = std::move(summary);
}

void TPlayController::readFailed() {
    file_.table.reset();
    file_.summary.clear();
}

std::uint64_t TPlayController::play(const pipeline::Conversion& conversion) {
    const std::uint64_t number = playback_.play(conversion, {}, file_.table);
    // Copying the record also shares the table pointer, so this Play keeps its table even if
    // another file is read before it ends.
    plays_[number] = file_;
    return number;
}

std::uint64_t TPlayController::play(const waveform::ConversionSettings& settings) {
    const std::uint64_t number = playback_.play(file_.table, settings);
    plays_[number] = file_;
    return number;
}

void TPlayController::started(std::uint64_t play, const board::PlayStarted& start) {
    const auto found = plays_.find(play);
    streaming_ =
        TStreamSource{start.table, start.settings, start.buffer,
                      found == plays_.end() ? std::string() : found->second.summary.toStdString()};
}

QString TPlayController::fileName(std::uint64_t play) const {
    const auto found = plays_.find(play);
    return found == plays_.end() ? QString() : found->second.name;
}

bool TPlayController::ended(std::uint64_t play) {
    plays_.erase(play);
    // Other Plays are still outstanding, so the current stream source stays.
    if (!plays_.empty()) return false;
    streaming_.reset();
    return true;
}

bool TPlayController::holdClose() {
    if (!playing()) return false;
    closeHeld_ = true;
    player().stop();
    return true;
}

bool TPlayController::takeHeldClose() {
    return std::exchange(closeHeld_, false);
}
