#pragma once
// PngPlotter as a module loaded at run time, so a program without Qt of its
// own (pellorin-play) maps Qt's libraries only when it draws a picture. The
// program loads the module by its path and calls it through the table the
// module's entry returns; this header names no Qt type.
#include "plot/PngPlotter.h"
#include "waveform/Preview.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plot {

struct PngModule {
    // Deleted by the module that made it.
    using Plotter = std::unique_ptr<PngPlotter, void (*)(PngPlotter*)>;
    Plotter (*open)(std::string_view program);
    std::optional<std::string> (*draw)(const PngPlotter& plotter, const waveform::Preview& preview,
                                       const PngRequest& request);
};

inline constexpr char kPngModuleFile[] = "libpellorin-png.so";
// The module's entry: a C function of no arguments returning the table.
inline constexpr char kPngModuleEntry[] = "pellorin_png_module";
using PngModuleEntry = const PngModule* (*)();

} // namespace plot
