/*
 * Gives the loading program a function table through one exported C entry. Open makes a PngPlotter
 * whose deleter, Close, runs in this module, so the object is freed by the same code that
 * allocated it.
 */
#include "plot/PngModule.h"

namespace {

void Close(plot::PngPlotter* plotter) {
    std::default_delete<plot::PngPlotter>()(plotter);
}

plot::PngModule::Plotter Open(std::string_view program) {
    return {std::make_unique<plot::PngPlotter>(program).release(), &Close};
}

std::optional<std::string> Draw(const plot::PngPlotter& plotter, const waveform::Preview& preview,
                                const plot::PngRequest& request) {
    return plotter.draw(preview, request);
}

constexpr plot::PngModule kModule{&Open, &Draw};

} // namespace

extern "C" __attribute__((visibility("default"))) const plot::PngModule* pellorin_png_module() {
    return &kModule;
}
