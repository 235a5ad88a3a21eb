#include "engine/ObjectBlock.h"

#include "engine/SceneFile.h"
#include "engine/modCommon.h"

#include <charconv>

namespace scatterwright {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Plain decimal digits, a minus sign when negative, nothing else.
void AppendNumber(std::string& out, int value)
{
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// "  keyword < a, b, c >". Commas separate the components in every vector:
// POV-Ray reads "< 3 -5 2 >" as the two-component "< 3-5, 2 >", which would
// put every copy with a negative coordinate in the wrong place.
void AppendVectorLine(std::string& out, std::string_view keyword, int a, int b, int c)
{
    out += keyword;
    out += " < ";
    AppendNumber(out, a);
    out += ", ";
    AppendNumber(out, b);
    out += ", ";
    AppendNumber(out, c);
    out += " >";
    out += kLineEnd;
}

void AppendRotations(std::string& out)
{
    // Three separate draws, one rotation statement about each axis in turn.
    const int rx = RandInt(1, 360);
    const int ry = RandInt(1, 360);
    const int rz = RandInt(1, 360);
    AppendVectorLine(out, "  rotate", rx, 0, 0);
    AppendVectorLine(out, "  rotate", 0, ry, 0);
    AppendVectorLine(out, "  rotate", 0, 0, rz);
}

}  // namespace

void WriteObjectBlock(SceneFile& file, const ReplicationSettings& settings, std::int16_t i)
{
    std::string& out = file.buffer();
    const std::string& color = settings.RandomObjectColors ? RandColor() : settings.ObjectColor;

    out += "// ";
    out += settings.ObjectName;
    out += " #";
    AppendNumber(out, i);
    out += kLineEnd;
    out += "object { ";
    out += settings.ObjectName;
    out += kLineEnd;
    out += "  texture { \r\n  pigment { ";
    out += color;
    out += " }\r\n";
    if (!settings.Texture.empty()) {
        out += settings.Texture;
        out += kLineEnd;
    }
    out += "          }\r\n \r\n";

    if (settings.RandomObjectRotation)
        AppendRotations(out);
    if (settings.RandomObjectSizes) {
        const int s = RandInt(settings.MinObjectSize, settings.MaxObjectSize);
        AppendVectorLine(out, "  scale", s, s, s);
    }
    const int x = RandInt(settings.AreaX1, settings.AreaX2);
    const int y = RandInt(settings.AreaY1, settings.AreaY2);
    const int z = RandInt(settings.AreaZ1, settings.AreaZ2);
    AppendVectorLine(out, "  translate", x, y, z);
    out += "       }\r\n \r\n";

    file.flushIfFull();
}

}  // namespace scatterwright
