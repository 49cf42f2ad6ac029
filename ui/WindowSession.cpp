#include "ui/WindowSession.h"

void TWindowSession::loaded(std::shared_ptr<const waveform::Table> table, std::string summary) {
    // Read as the window chose already: the session only holds it.
    pipeline::LoadNeeds needs;
    needs.hint = false;
    needs.advice = waveform::Advice::Window;
    session_.adopt({std::move(table), std::move(summary)}, 0, needs);
}

void TWindowSession::write(const TNextPlay& next, int rateHz, bool repeat) {
    pipeline::Settings settings = session_.settings();
    settings.conversion = next.settings;
    settings.rateHz = rateHz;
    settings.repeat = repeat;
    session_.setSettings(std::move(settings));
}

void TWindowSession::shown(const waveform::Preview& preview) {
    if (!preview.buffer || preview.table != session_.table()) return;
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
