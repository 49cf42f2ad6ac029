#pragma once
// A drawn picture as PNG bytes, written for speed. A plot is mostly flat
// colour: the fastest deflate over unfiltered rows packs it about as small as
// Qt's writer, whose choice among every filter for each row cost three times
// as long as the whole encoding here (longer than drawing the picture).
#include <QImage>

#include <optional>
#include <string>

namespace plot {

// The picture as an 8-bit RGB PNG with its resolution; any alpha is dropped
// (pictures are drawn opaque). Nothing for a null picture or a failed encoding.
std::optional<std::string> EncodePng(const QImage& picture);

} // namespace plot
