#include "ui/WindowSession.h"

#include <utility>

namespace {

// Whether a conversion under `a` gives the codes and warnings one under `b`
// gives: a column past the channels plays nowhere, and a range not listed
// is the board range.
bool SameCodes(const waveform::ConversionSettings& a, const waveform::ConversionSettings& b) {
    if (a.channels != b.channels || a.boardRange != b.boardRange) return false;
    for (std::size_t ch = 0; ch < a.channels; ++ch)
        if (a.channelRange(ch) != b.channelRange(ch)) return false;
    return true;
}

} // namespace

void TWindowSession::loaded(std::shared_ptr<const waveform::Table> table, std::string summary,
                            std::optional<pipeline::Conversion> streamed) {
    // Read as the window chose already: the session only holds it.
    pipeline::LoadNeeds needs;
    needs.hint = false;
    needs.advice = waveform::Advice::Window;
    session_.adopt({std::move(table), std::move(summary)}, 0, needs);
    made_.reset();
    streamed_ = std::move(streamed);
}

void TWindowSession::clear() {
    session_.clear();
    streamed_.reset();
    made_.reset();
}

void TWindowSession::write(const TNextPlay& next, int rateHz, bool repeat) {
    pipeline::Settings settings = session_.settings();
    settings.conversion = next.settings;
    settings.rateHz = rateHz;
    settings.repeat = repeat;
    session_.setSettings(std::move(settings));
    if (made_ && !(made_->table == next.table && made_->settings == next.settings)) made_.reset();
    if (!streamed_) return;
    // The settings of the load's conversion were the window's when Load was
    // pressed; changed since, the plot converts for the new ones.
    pipeline::Conversion streamed = std::move(*streamed_);
    streamed_.reset();
    if (!streamed.codes || next.table != session_.table() ||
        !SameCodes(streamed.settings, next.settings))
        return;
    streamed.settings = next.settings;
    auto preview = std::make_shared<waveform::Preview>();
    preview->table = next.table;
    preview->settings = next.settings;
    preview->buffer = streamed.codes;
    // The plot and the session share the one envelope, as they share the codes.
    preview->envelope = streamed.envelope;
    preview->warnings = streamed.warnings;
    session_.keep(std::make_shared<const pipeline::Conversion>(std::move(streamed)));
    made_ = std::move(preview);
}

std::shared_ptr<const waveform::Preview> TWindowSession::takeMade(const TPlotSource& shown) {
    if (!made_ || shown.streaming || shown.table != made_->table ||
        !(shown.settings == made_->settings))
        return nullptr;
    return std::exchange(made_, nullptr);
}

void TWindowSession::shown(const waveform::Preview& preview) {
    if (!preview.buffer || preview.table != session_.table()) return;
    // The conversion held already (the load's): nothing new to keep.
    if (const auto held = session_.heldConversion(); held && held->codes == preview.buffer) return;
    auto conversion = std::make_shared<pipeline::Conversion>();
    conversion->settings = preview.settings;
    conversion->codes = preview.buffer;
    conversion->warnings = preview.warnings;
    session_.keep(std::move(conversion));
}

std::shared_ptr<const pipeline::Conversion>
TWindowSession::conversionFor(const TNextPlay& next) const {
    const auto held = session_.heldConversion();
    // Settings changed since they were written are not what the conversion was made for.
    if (!held || !next.table || next.table != session_.table() || held->settings != next.settings)
        return nullptr;
    return held->codes ? held : nullptr;
}
