#pragma once
// The picture --plot draws, for pellorin-play and the Python module alike: the
// drawing module (Qt, loaded only when a picture is drawn) and the request
// the plot options make of a preview.
#include "cli/Options.h"
#include "plot/PngModule.h"
#include "waveform/Preview.h"

#include <filesystem>
#include <span>
#include <string>
#include <variant>

namespace cli {

// The drawing module from the first of folders that holds it (named by its
// whole path: a sanitizer's dlopen does not search the run path), else by its
// bare name. It stays loaded until the program ends (Qt does not unload
// cleanly). Null with the reason when it cannot be loaded.
const plot::PngModule* LoadPngModule(std::span<const std::filesystem::path> folders,
                                     std::string& reason);

// What the picture of preview shows for options (options.plot set), or why
// not: "--from 9: the table plays 5 rows" (the options are fine, the table
// is too short for them).
std::variant<plot::PngRequest, std::string> PictureRequest(const Options& options,
                                                           const std::string& summary,
                                                           const waveform::Preview& preview);

} // namespace cli
