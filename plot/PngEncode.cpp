/*
 * Encodes a QImage as PNG bytes in memory with libpng. EncodePng converts the picture to 8-bit
 * RGB, makes libpng's write and info structs and points libpng's output at a std::string through
 * Append. WriteRows then writes the header, the resolution and each scanline. If libpng fails, it
 * jumps back into WriteRows, which returns false. EncodePng destroys the structs on every path and
 * returns bytes only when every row was written.
 */
#include "plot/PngEncode.h"

#include <png.h>

namespace plot {
namespace {

// libpng's write callback: png_get_io_ptr gives back the std::string handed to png_set_write_fn,
// so each chunk libpng emits is appended to it in order.
void Append(png_structp png, png_bytep data, std::size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), size);
}

// The bytes go straight into the string, so a flush has nothing to push.
void Flush(png_structp) {}

// libpng reports failures by longjmp, to here: nothing between holds
// anything that needs its destructor run.
bool WriteRows(png_structp png, png_infop info, const QImage& rgb) {
    // Nonzero here means a later libpng call failed and jumped back, so the caller gets false and
    // still destroys the structs.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgb.width()),
                 static_cast<png_uint_32>(rgb.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, static_cast<png_uint_32>(rgb.dotsPerMeterX()),
                 static_cast<png_uint_32>(rgb.dotsPerMeterY()), PNG_RESOLUTION_METER);
    // Level 1 is zlib's fastest compression that still deflates.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    // Format_RGB888 stores three bytes per pixel in R, G, B order, which is what an 8-bit RGB row
    // expects, so each scanline is written as it is.
    for (int y = 0; y < rgb.height(); ++y)
        png_write_row(png, rgb.constScanLine(y));
    png_write_end(png, info);
    return true;
}

} // namespace

std::optional<std::string> EncodePng(const QImage& picture) {
    if (picture.isNull()) return std::nullopt;
    // Every source format, alpha included, becomes three bytes per pixel here, so WriteRows
    // handles one layout only.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    bool written = false;
    if (info) {
        png_set_write_fn(png, &bytes, Append, Flush);
        written = WriteRows(png, info, rgb);
    }
    // When the info struct could not be made, only the write struct is destroyed.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!written) return std::nullopt;
    return bytes;
}

} // namespace plot
