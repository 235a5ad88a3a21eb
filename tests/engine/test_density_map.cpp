// The density map: a picture over the area box's x-z rectangle keeps copies
// where it is light, in proportion to its grey, and none where it is black;
// pictures written here with libpng, counts checked against the picture's
// own grey values.
#include "engine/placement/CopyPlan.h"
#include "engine/placement/DensityMap.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/run/RandomSource.h"
#include "engine/run/ReplicationRun.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolderTest.h"
#include "tests/support/PlacedRunText.h"
#include "tests/support/RunErrorPrinting.h"

#include <gtest/gtest.h>

#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

const ColorTable kColors = {{"1", "Red"}, {"2", "Gold"}};

// A PNG of `channels` 1 (grey) or 3 (RGB) values per pixel, rows from the top.
void WritePng(const std::string& path, std::uint32_t width, std::uint32_t height, int channels,
              const std::vector<std::uint8_t>& pixels)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) << image.message;
}

struct Place {
    int x;
    int z;
};

class DensityMapRun : public OwnFolderTest {
protected:
    void SetUp() override
    {
        OwnFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteFileBytes("Basic.dat", "#version 3.7;\r\n");
    }

    static ReplicationSettings Settings(std::int16_t copies, std::int16_t x2, std::int16_t z2)
    {
        ReplicationSettings s;
        s.SelectedFile = "scene.pov";
        s.ObjectName = "Ring";
        s.Replications = copies;
        s.AreaX2 = x2;
        s.AreaY2 = 0;
        s.AreaZ2 = z2;
        return s;
    }

    static PlacementOptions Mapped(const std::string& map, std::uint32_t seed = 11)
    {
        PlacementOptions placement;
        placement.seed = seed;
        placement.densityMap = map;
        return placement;
    }

    static std::string Run(const ReplicationSettings& settings, const PlacementOptions& placement)
    {
        return PlacedRunText(settings, kColors, placement);
    }

    static std::vector<Place> Places(const std::string& scene)
    {
        std::vector<Place> places;
        const std::regex translate("translate < (-?\\d+), (-?\\d+), (-?\\d+) >");
        for (auto it = std::sregex_iterator(scene.begin(), scene.end(), translate); it != std::sregex_iterator(); ++it)
            places.push_back({std::stoi((*it)[1]), std::stoi((*it)[3])});
        return places;
    }
};

TEST_F(DensityMapRun, BlackHalvesStayEmpty)
{
    // Left black, right white: nothing below X = 50 of 0..100.
    WritePng("left.png", 2, 1, 1, {0, 255});
    // Top white, bottom black: the picture's bottom is Z1, so nothing below Z = 50.
    WritePng("bottom.png", 1, 2, 1, {255, 0});
    const auto leftPlaces = Places(Run(Settings(2000, 100, 100), Mapped("left.png")));
    const auto bottomPlaces = Places(Run(Settings(2000, 100, 100), Mapped("bottom.png")));
    ASSERT_EQ(leftPlaces.size(), 2000u);
    ASSERT_EQ(bottomPlaces.size(), 2000u);
    int leftOfCentre = 0, belowCentre = 0, rightHalfBelow = 0;
    for (const Place& place : leftPlaces) {
        leftOfCentre += place.x < 50;
        rightHalfBelow += place.z < 50;
    }
    for (const Place& place : bottomPlaces)
        belowCentre += place.z < 50;
    EXPECT_EQ(leftOfCentre, 0);
    EXPECT_EQ(belowCentre, 0);
    // The white half is filled throughout, not just at its edge.
    EXPECT_GT(rightHalfBelow, 800);
}

// In a scene with z up the picture lies over the box's x-y rectangle as
// POV-Ray shows the scene from above with x to the right: its left edge at
// X1 and its top at Y1, so a black left or top half keeps copies from the
// low x or the low y, and z, the height, takes no part.
TEST_F(DensityMapRun, InASceneWithZUpTheMapLiesOverXYAsSeenFromAbove)
{
    WritePng("left.png", 2, 1, 1, {0, 255});
    WritePng("top.png", 1, 2, 1, {0, 255});
    ReplicationSettings settings = Settings(1000, 100, 0);
    settings.AreaY2 = 100;
    settings.AreaY2Exact = 100;
    settings.AreaZ2 = 30;
    settings.AreaZ2Exact = 30;
    for (const char* map : {"left.png", "top.png"}) {
        SCOPED_TRACE(map);
        PlacementOptions placement = Mapped(map);
        placement.up = UpAxis::Z();
        const std::string scene = Run(settings, placement);
        const std::regex translate("translate < (-?\\d+), (-?\\d+), (-?\\d+) >");
        int copies = 0, kept = 0, low = 0;
        for (auto it = std::sregex_iterator(scene.begin(), scene.end(), translate); it != std::sregex_iterator();
             ++it) {
            ++copies;
            const int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]), z = std::stoi((*it)[3]);
            const int across = map == std::string("left.png") ? x : y;
            kept += across >= 50;
            low += z < 15;
        }
        EXPECT_EQ(copies, 1000);
        EXPECT_EQ(kept, copies);
        // The height is drawn evenly over 0..30 as ever.
        EXPECT_GT(low, 400);
        EXPECT_LT(low, 600);
    }
}

// Copies per column of the picture, for an area 0..1000 across that the picture's columns split evenly.
std::vector<int> CountsPerColumn(const std::vector<Place>& places, int columns)
{
    std::vector<int> counts(static_cast<std::size_t>(columns));
    for (const Place& place : places)
        ++counts[static_cast<std::size_t>(std::min(place.x * columns / 1000, columns - 1))];
    return counts;
}

// Each column's count against the share the picture gives it: its grey times
// the whole numbers of X it covers (the last also takes X = 1000), within 4 sigma.
void ExpectInProportion(const std::vector<int>& counts, const std::vector<double>& chances)
{
    std::vector<double> weights;
    double total = 0;
    for (std::size_t k = 0; k < chances.size(); ++k) {
        const double positions = k + 1 == chances.size() ? 101 : 100;
        weights.push_back(chances[k] * positions);
        total += weights.back();
    }
    int copies = 0;
    for (const int count : counts)
        copies += count;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        const double p = weights[k] / total;
        const double expected = copies * p;
        const double sigma = std::sqrt(copies * p * (1 - p));
        EXPECT_LE(std::fabs(counts[k] - expected), 4 * sigma)
            << "column " << k << ": " << counts[k] << " copies where " << expected << " were expected";
    }
}

TEST_F(DensityMapRun, ALinearRampGivesCountsInProportion)
{
    const int columns = 10;
    std::vector<std::uint8_t> ramp;
    std::vector<double> chances;
    for (int k = 0; k < columns; ++k) {
        ramp.push_back(static_cast<std::uint8_t>(std::lround(255.0 * (k + 0.5) / columns)));
        chances.push_back(ramp.back() / 255.0);
    }
    WritePng("ramp.png", columns, 1, 1, ramp);
    for (const std::uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        const auto places = Places(Run(Settings(5000, 1000, 10), Mapped("ramp.png", seed)));
        ASSERT_EQ(places.size(), 5000u);
        ExpectInProportion(CountsPerColumn(places, columns), chances);
    }
}

// The grey a colour shows as: the luminance of its linear light (Rec. 709
// weights), written back in the sRGB curve a grey picture's values follow.
double GreyOfColour(double red, double green, double blue)
{
    const auto linear = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const double y = 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
    return y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 1 / 2.4) - 0.055;
}

TEST_F(DensityMapRun, AColourPictureCountsAsItsLuminance)
{
    // Pure red, green and blue columns, each as bright as its own grey.
    WritePng("colours.png", 10, 1, 3, {255, 0,   0, 255, 0, 0,   255, 0, 0,   0, 255, 0,   0, 255, 0,
                                       0,   255, 0, 0,   0, 255, 0,   0, 255, 0, 0,   255, 0, 0,   255});
    const auto places = Places(Run(Settings(5000, 1000, 10), Mapped("colours.png")));
    ASSERT_EQ(places.size(), 5000u);
    const double red = GreyOfColour(1, 0, 0), green = GreyOfColour(0, 1, 0), blue = GreyOfColour(0, 0, 1);
    ExpectInProportion(CountsPerColumn(places, 10), {red, red, red, green, green, green, blue, blue, blue, blue});
}

TEST_F(DensityMapRun, AWhiteMapDrawsNothingMoreAndIsRecorded)
{
    WritePng("white.png", 4, 4, 1, std::vector<std::uint8_t>(16, 255));
    const std::string plain = Run(Settings(50, 100, 100), Mapped(""));
    const std::string mapped = Run(Settings(50, 100, 100), Mapped("white.png"));
    const auto blocks = [](const std::string& scene) { return scene.substr(scene.find("// Ring #1")); };
    EXPECT_EQ(blocks(mapped), blocks(plain));
    EXPECT_NE(mapped.find("\r\n// Placement: seed=11 density=\"white.png\"\r\n"), std::string::npos) << mapped;
}

TEST_F(DensityMapRun, PicturesThatCannotServeAreRefusedNamingThemAndNothingIsWritten)
{
    WritePng("black.png", 3, 2, 1, std::vector<std::uint8_t>(6, 0));
    WriteFileBytes("text.png", "not a picture");
    struct Case {
        const char* map;
        const char* message;
    };
    const Case cases[] = {
        {"black.png",
         "The density map \"black.png\" is black all over, so no copy could stand anywhere. Lighten the places "
         "copies may go."},
        {"missing.png", "The density map \"missing.png\" cannot be read: No such file or directory."},
        {"text.png", "The density map \"text.png\" is not a PNG picture libpng can read: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        ClockReseededSource clock;
        RunObserver observer;
        const auto failure =
            RunReplication(RunRequest(Settings(5, 100, 100), Mapped(c.map), kColors).drawingFrom(clock), observer);
        ASSERT_NE(failure, std::nullopt);
        EXPECT_EQ(failure->field, RunField::DensityMap);
        EXPECT_EQ(failure->message.rfind(c.message, 0), 0u) << failure->message;
        EXPECT_FALSE(fs::exists("scene.pov"));
    }
}

TEST_F(DensityMapRun, KeptApartAndMappedTogether)
{
    WritePng("left.png", 2, 1, 1, {0, 255});
    PlacementOptions placement = Mapped("left.png");
    placement.apart = 4;
    placement.turn = {false, true, false};
    ReplicationSettings settings = Settings(100, 100, 100);
    settings.RandomObjectSizes = false;
    const auto places = Places(Run(settings, placement));
    ASSERT_EQ(places.size(), 100u);
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_GE(places[i].x, 50) << i;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GE(std::hypot(places[i].x - places[j].x, places[i].z - places[j].z), 4) << i << " " << j;
    }
}

// A PNG of width x height grey pixels written row by row, so that a picture far
// larger than the map keeps costs the test no more than one row; each pixel's
// grey is Grey(x, y), rows from the top.
std::uint8_t Grey(std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>((x * 7 + y * 13 + x * y) % 256); }

void WriteGreyRows(const std::string& path, std::uint32_t width, std::uint32_t height, bool interlaced,
                   bool constant = false)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    std::vector<png_byte> row(width);
    for (int pass = 0; pass < passes; ++pass)
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x)
                row[x] = constant ? 200 : Grey(x, y);
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// A PNG whose header declares width x height but whose picture data is a
// few bytes: what a hostile file can claim at no cost.
void WriteBombHeader(const std::string& path, std::uint32_t width, std::uint32_t height)
{
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&bytes](const char* type, const std::string& data) {
        const std::uint32_t length = static_cast<std::uint32_t>(data.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((length >> shift) & 0xff);
        const std::string typed = std::string(type, 4) + data;
        bytes += typed;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((crc >> shift) & 0xff);
    };
    std::string header;
    for (const std::uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += static_cast<char>((side >> shift) & 0xff);
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
    chunk("IHDR", header);
    chunk("IDAT", std::string("\x78\x01\x01\x00\x00\xff\xff", 7));
    chunk("IEND", "");
    WriteFileBytes(path, bytes);
}

const DensityMap& MapOf(const std::variant<DensityMap, std::string>& read)
{
    if (const auto* refused = std::get_if<std::string>(&read))
        ADD_FAILURE() << *refused;
    return std::get<DensityMap>(read);
}

TEST_F(DensityMapRun, APictureLargerThanTheMapIsAveragedInBlocks)
{
    // 3001 x 1999 pixels (6 million) become blocks of 2 x 2, the last column
    // and row of blocks one pixel wide; the interlaced picture comes pass by pass.
    const std::uint32_t width = 3001, height = 1999;
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "in rows");
        WriteGreyRows("large.png", width, height, interlaced);
        const auto read = DensityMap::Read("large.png");
        ASSERT_TRUE(std::holds_alternative<DensityMap>(read)) << std::get<std::string>(read);
        const DensityMap& map = MapOf(read);
        EXPECT_EQ(map.blockSide(), 2u);
        int wrong = 0;
        for (std::uint32_t y0 = 0; y0 < height; y0 += 2)
            for (std::uint32_t x0 = 0; x0 < width; x0 += 2) {
                unsigned sum = 0, count = 0;
                for (std::uint32_t y = y0; y < std::min(y0 + 2, height); ++y)
                    for (std::uint32_t x = x0; x < std::min(x0 + 2, width); ++x, ++count)
                        sum += Grey(x, y);
                const double expected = ((sum + count / 2) / count) / 255.0;
                // The centre of pixel (x0, y0); v counts from the bottom.
                const double u = (x0 + 0.5) / width, v = 1 - (y0 + 0.5) / height;
                if (map.chanceAt(u, v) != expected && ++wrong <= 5)
                    ADD_FAILURE() << "block at " << x0 << ", " << y0 << ": " << map.chanceAt(u, v) << " where "
                                  << expected << " was expected";
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(DensityMapRun, AHeaderBeyondTheLimitIsRefusedBeforeItsRowsAreRead)
{
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        const char* declared;
    };
    for (const Case& c : {Case{60000, 60000, "60000 by 60000"}, Case{10001, 10000, "10001 by 10000"}}) {
        SCOPED_TRACE(c.declared);
        WriteBombHeader("bomb.png", c.width, c.height);
        const auto read = DensityMap::Read("bomb.png");
        ASSERT_TRUE(std::holds_alternative<std::string>(read));
        EXPECT_EQ(std::get<std::string>(read), std::string("The density map \"bomb.png\" declares ") + c.declared
                                                   + " pixels, more than the 100000000 pixels this program "
                                                     "reads. Save it at a smaller size.");
    }
    // Within the limit, the same few bytes are refused for the rows they lack.
    WriteBombHeader("short.png", 5000, 5000);
    const auto read = DensityMap::Read("short.png");
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_EQ(std::get<std::string>(read).rfind("The density map \"short.png\" is not a PNG picture libpng can read: ", 0),
              0u)
        << std::get<std::string>(read);
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(DensityMapRun, TheLargestPictureReadCostsLittleMemory)
{
    // 10000 x 10000 grey pixels are 100 MB held whole; read in blocks the map keeps 4 MB.
    WriteGreyRows("largest.png", 10000, 10000, false, true);
    const long before = PeakKilobytes();
    const auto read = DensityMap::Read("largest.png");
    const long grown = PeakKilobytes() - before;
    const DensityMap& map = MapOf(read);
    EXPECT_EQ(map.blockSide(), 5u);
    EXPECT_EQ(map.chanceAt(0.3, 0.7), 200 / 255.0);
    EXPECT_LT(grown, 40 * 1024) << "the peak grew by " << grown << " KB";
}

}  // namespace
