/*
 * Turns a PNG into one grey byte per pixel and answers lookups by fraction across and up. Read
 * builds the map: it loads the whole file into memory, lets libpng decode it, and hands back
 * either a map or a sentence saying what went wrong. chanceAt then only indexes the stored bytes.
 */
#include "engine/placement/DensityMap.h"

#include "engine/system/FileDescriptor.h"
#include "engine/system/PlainFile.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>

namespace scatterwright {

namespace {

std::string Named(const std::string& path) { return "The density map \"" + path + "\""; }

// The cell of a picture `cells` wide that a fraction from 0 to 1 falls in; the far edge belongs to the last cell.
std::uint32_t Cell(double fraction, std::uint32_t cells)
{
    const double cell = std::floor(std::clamp(fraction, 0.0, 1.0) * cells);
    // A fraction of 1 would land one past the end: of 4 cells, 0.99 gives 3 but 1.0 gives 4,
    // brought back to 3.
    return std::min(static_cast<std::uint32_t>(cell), cells - 1);
}

}  // namespace

std::variant<DensityMap, std::string> DensityMap::Read(const std::string& path)
{
    const PlainFile file = PlainFile::Open(path, O_RDONLY);
    if (!file.isOpen())
        return Named(path) + " cannot be read: " + file.reason() + ".";
    std::string bytes;
    if (const int error = ReadAll(file.descriptor(), bytes))
        return Named(path) + " cannot be read: " + std::strerror(error) + ".";

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return Named(path) + " is not a PNG picture libpng can read: " + image.message + ".";
    // libpng turns colour into its luminance and palettes into their grey.
    image.format = PNG_FORMAT_GRAY;
    // Starts as zeros, and with no background given below libpng lays transparent pixels over
    // them, so they darken towards black.
    std::vector<std::uint8_t> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        return Named(path) + " is not a PNG picture libpng can read: " + why + ".";
    }
    if (std::all_of(grey.begin(), grey.end(), [](std::uint8_t value) { return value == 0; }))
        return Named(path)
               + " is black all over, so no copy could stand anywhere. Lighten the places copies "
                 "may go.";
    return DensityMap(image.width, image.height, std::move(grey));
}

double DensityMap::chanceAt(double u, double v) const
{
    const std::uint32_t column = Cell(u, m_width);
    // Rows are stored downwards while v counts upwards: with 4 rows, v = 0 reads row 3.
    const std::uint32_t rowFromTop = m_height - 1 - Cell(v, m_height);
    return m_grey[std::size_t{rowFromTop} * m_width + column] / 255.0;
}

}  // namespace scatterwright
