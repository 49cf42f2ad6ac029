#pragma once
// The plot as PNG bytes, for a program with no Qt of its own (pellorin-play
// --plot): this header names no Qt type. A PngPlotter holds Qt's GUI for its
// lifetime, on the offscreen platform unless QT_QPA_PLATFORM names another.
#include "waveform/Preview.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plot {

struct PngRequest {
    std::string summary; // the table's summary line, in the locale's bytes
    std::size_t channels = 8;
    std::string_view rangeName; // "0-10V"
    int rateHz = 1000;
    int width = 1200;
    int height = 400;
    std::optional<bool> lanes; // none: lanes from 4 channels on
    std::uint32_t hidden = 0;  // bit ch: channel ch is not drawn
    double firstRow = 0;       // the rows in sight, from 0; all of them while rowCount is 0
    double rowCount = 0;
};

class PngPlotter {
public:
    // Starts Qt's GUI and loads its font database. Qt's notes go nowhere; its
    // errors go to stderr after "program: ".
    explicit PngPlotter(std::string_view program);
    ~PngPlotter();
    PngPlotter(const PngPlotter&) = delete;
    PngPlotter& operator=(const PngPlotter&) = delete;

    // The picture as PNG bytes, or nothing when the encoding failed.
    std::optional<std::string> draw(const waveform::Preview& preview,
                                    const PngRequest& request) const;

private:
    struct Session;
    std::unique_ptr<Session> session_;
};

} // namespace plot
