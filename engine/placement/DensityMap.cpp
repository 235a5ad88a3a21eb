#include "engine/placement/DensityMap.h"

#include "engine/system/PlainFile.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace scatterwright {

namespace {

std::string Named(const std::string& path) { return "The density map \"" + path + "\""; }

std::string Unreadable(const std::string& path, const std::string& why)
{
    return Named(path) + " is not a PNG picture libpng can read: " + why + ".";
}

// The cell of a picture `cells` wide that a fraction from 0 to 1 falls in; the far edge belongs to the last cell.
std::uint32_t Cell(double fraction, std::uint32_t cells)
{
    const double cell = std::floor(std::clamp(fraction, 0.0, 1.0) * cells);
    // A fraction of 1 would land one past the end: of 4 cells, 0.99 gives 3 but 1.0 gives 4,
    // brought back to 3.
    return std::min(static_cast<std::uint32_t>(cell), cells - 1);
}

std::uint64_t Blocks(std::uint32_t pixels, std::uint32_t block) { return (std::uint64_t{pixels} + block - 1) / block; }

// The smallest side of square blocks that brings a picture within the map's cells.
std::uint32_t BlockSide(std::uint32_t width, std::uint32_t height)
{
    std::uint32_t block = 1;
    while (Blocks(width, block) * Blocks(height, block) > DensityMap::kMostCells)
        ++block;
    return block;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng's reader with what its callbacks need: the file's descriptor, and
// the last error libpng raised, kept for the message.
struct RowReader {
    int descriptor = -1;
    char error[200] = "";
    png_structp png = nullptr;
    png_infop info = nullptr;

    explicit RowReader(int fd) : descriptor(fd)
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, &RowReader::Failed, &RowReader::Warned);
        if (png)
            info = png_create_info_struct(png);
        if (info)
            png_set_read_fn(png, this, &RowReader::ReadBytes);
    }
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;
    ~RowReader() { png_destroy_read_struct(&png, &info, nullptr); }

    static RowReader& Of(png_structp png) { return *static_cast<RowReader*>(png_get_error_ptr(png)); }

    [[noreturn]] static void Failed(png_structp png, png_const_charp message)
    {
        std::snprintf(Of(png).error, sizeof Of(png).error, "%s", message);
        png_longjmp(png, 1);
    }
    static void Warned(png_structp, png_const_charp) {}

    static void ReadBytes(png_structp png, png_bytep data, png_size_t length)
    {
        const int fd = static_cast<RowReader*>(png_get_io_ptr(png))->descriptor;
        while (length > 0) {
            const ssize_t got = ::read(fd, data, length);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                png_error(png, got == 0 ? "the file ends before its picture does" : std::strerror(errno));
            data += got;
            length -= static_cast<png_size_t>(got);
        }
    }
};

// Adds every pixel's grey (over black where it is see-through) to the sum of
// its block. Rows come pass by pass when the picture is interlaced, so no
// more than one row is ever held. libpng leaves this function by longjmp
// on an error: it holds nothing that must be destroyed.
void AddRowsToBlocks(png_structp png, png_infop info, std::uint32_t block, std::uint64_t columns,
                     png_bytep row, std::size_t rowBytes, std::uint32_t* sums)
{
    png_read_info(png, info);
    const std::uint32_t width = png_get_image_width(png, info);
    const std::uint32_t height = png_get_image_height(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    if (png_get_color_type(png, info) & PNG_COLOR_MASK_COLOR)
        png_set_rgb_to_gray_fixed(png, PNG_ERROR_ACTION_NONE, -1, -1);
    png_read_update_info(png, info);
    const unsigned channels = png_get_channels(png, info);
    if (png_get_rowbytes(png, info) > rowBytes || channels > 2)
        png_error(png, "its rows are wider than its header says");
    const bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const std::uint32_t passColumns = interlaced ? PNG_PASS_COLS(width, pass) : width;
        const std::uint32_t passRows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
        if (passColumns == 0 || passRows == 0)
            continue;
        for (std::uint32_t r = 0; r < passRows; ++r) {
            png_read_row(png, row, nullptr);
            const std::uint32_t y = interlaced ? PNG_ROW_FROM_PASS_ROW(r, pass) : r;
            std::uint32_t* blockRow = sums + std::uint64_t{y / block} * columns;
            for (std::uint32_t c = 0; c < passColumns; ++c) {
                const std::uint32_t x = interlaced ? PNG_COL_FROM_PASS_COL(c, pass) : c;
                std::uint32_t grey = row[std::size_t{c} * channels];
                if (channels == 2)
                    grey = (grey * row[std::size_t{c} * channels + 1] + 127) / 255;
                blockRow[x / block] += grey;
            }
        }
    }
}

bool DecodeIntoBlocks(RowReader& reader, std::uint32_t block, std::uint64_t columns, std::vector<png_byte>& row,
                      std::vector<std::uint32_t>& sums)
{
    if (setjmp(png_jmpbuf(reader.png)))
        return false;
    AddRowsToBlocks(reader.png, reader.info, block, columns, row.data(), row.size(), sums.data());
    return true;
}

}  // namespace

std::variant<DensityMap, std::string> DensityMap::Read(const std::string& path)
{
    const PlainFile file = PlainFile::Open(path, O_RDONLY);
    if (!file.isOpen())
        return Named(path) + " cannot be read: " + file.reason() + ".";
    // libpng reads through its own stream, so that only the header is read
    // before the picture's size is known.
    const std::unique_ptr<std::FILE, FileCloser> stream(::fdopen(::dup(file.descriptor()), "rb"));
    if (!stream)
        return Named(path) + " cannot be read: " + std::strerror(errno) + ".";

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, stream.get()))
        return Unreadable(path, image.message);
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    if (pixels > kMostPixels) {
        png_image_free(&image);
        return Named(path) + " declares " + std::to_string(image.width) + " by " + std::to_string(image.height)
               + " pixels, more than the " + std::to_string(kMostPixels)
               + " pixels this program reads. Save it at a smaller size.";
    }
    if (pixels > kMostCells) {
        png_image_free(&image);
        if (::lseek(file.descriptor(), 0, SEEK_SET) != 0)
            return Named(path) + " cannot be read: " + std::strerror(errno) + ".";
        return ReadInBlocks(path, file.descriptor(), image.width, image.height);
    }
    // libpng turns colour into its luminance and palettes into their grey.
    image.format = PNG_FORMAT_GRAY;
    std::vector<std::uint8_t> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        return Unreadable(path, why);
    }
    if (std::all_of(grey.begin(), grey.end(), [](std::uint8_t value) { return value == 0; }))
        return Named(path)
               + " is black all over, so no copy could stand anywhere. Lighten the places copies "
                 "may go.";
    return DensityMap(image.width, image.height, 1, std::move(grey));
}

std::variant<DensityMap, std::string> DensityMap::ReadInBlocks(const std::string& path, int descriptor,
                                                               std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t block = BlockSide(width, height);
    const std::uint64_t columns = Blocks(width, block);
    const std::uint64_t rows = Blocks(height, block);
    std::vector<std::uint32_t> sums(columns * rows);
    // Two bytes a pixel at most: grey and its alpha, once libpng has made them 8-bit.
    std::vector<png_byte> row(std::size_t{width} * 2);
    RowReader reader(descriptor);
    if (!reader.info)
        return Unreadable(path, "libpng has no memory to start");
    if (!DecodeIntoBlocks(reader, block, columns, row, sums))
        return Unreadable(path, reader.error);

    std::vector<std::uint8_t> grey(sums.size());
    for (std::uint64_t r = 0; r < rows; ++r) {
        const std::uint64_t rowPixels = std::min<std::uint64_t>(block, height - r * block);
        for (std::uint64_t c = 0; c < columns; ++c) {
            const std::uint64_t count = rowPixels * std::min<std::uint64_t>(block, width - c * block);
            const std::uint64_t cell = r * columns + c;
            grey[cell] = static_cast<std::uint8_t>((sums[cell] + count / 2) / count);
        }
    }
    if (std::all_of(grey.begin(), grey.end(), [](std::uint8_t value) { return value == 0; }))
        return Named(path)
               + " is black all over, so no copy could stand anywhere. Lighten the places copies "
                 "may go.";
    return DensityMap(width, height, block, std::move(grey));
}

double DensityMap::chanceAt(double u, double v) const
{
    const std::uint32_t column = Cell(u, m_width) / m_block;
    const std::uint32_t rowFromTop = (m_height - 1 - Cell(v, m_height)) / m_block;
    return m_grey[std::size_t{rowFromTop} * m_columns + column] / 255.0;
}

}  // namespace scatterwright
