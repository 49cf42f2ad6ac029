/*
 * Loads the shared drawing library and turns the options and a preview into the request it draws.
 * LoadPngModule finds the library file, opens it and calls its entry function for the module
 * table. PictureRequest copies the plot settings and narrows the picture to a span of rows when
 * --from or --to is given.
 */
#include "cli/PlotPicture.h"

#include "waveform/BoardRange.h"

#include <algorithm>
#include <dlfcn.h>

namespace cli {

const plot::PngModule* LoadPngModule(std::span<const std::filesystem::path> folders,
                                     std::string& reason) {
    std::string path = plot::kPngModuleFile;
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        // The error_code overload keeps an unreadable folder from throwing; such a folder just
        // counts as not holding the file.
        if (std::filesystem::is_regular_file(folder / plot::kPngModuleFile, error)) {
            path = (folder / plot::kPngModuleFile).string();
            break;
        }
    }
    // Without a folder match the bare name is left to the dynamic linker's own search; RTLD_NOW
    // makes a missing symbol fail here rather than in mid-draw. The handle is never closed.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        reason = dlerror();
        return nullptr;
    }
    const auto entry = reinterpret_cast<plot::PngModuleEntry>(dlsym(module, plot::kPngModuleEntry));
    if (!entry) {
        reason = dlerror();
        return nullptr;
    }
    return entry();
}

std::variant<plot::PngRequest, std::string> PictureRequest(const Options& options,
                                                           const std::string& summary,
                                                           const waveform::Preview& preview) {
    const PlotRequest& request = *options.plot;
    plot::PngRequest picture;
    picture.summary = summary;
    picture.channels = options.channels;
    picture.rangeName = waveform::kRangeNames[static_cast<std::size_t>(options.range)];
    picture.rateHz = options.rate;
    picture.width = request.width;
    picture.height = request.height;
    picture.lanes = request.lanes;
    picture.hidden = request.hidden;
    if (request.fromRow || request.toRow) {
        const std::size_t rows = preview.buffer ? preview.envelope->scans() : 0;
        // Rows are 1-based on the command line: --from 3 --to 7 gives firstRow 2 and rowCount 5,
        // and a --to past the end is cut to the last row, so --to 99 on 50 rows ends at row 50.
        const std::size_t from = request.fromRow.value_or(1);
        if (from > rows)
            return "--from " + std::to_string(from) + ": the table plays " + std::to_string(rows) +
                   " rows";
        const std::size_t to = std::min(request.toRow.value_or(rows), rows);
        picture.firstRow = static_cast<double>(from - 1);
        picture.rowCount = static_cast<double>(to - from + 1);
    }
    return picture;
}

} // namespace cli
