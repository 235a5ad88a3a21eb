#include "engine/run/ObjectBlock.h"

#include "engine/run/DecimalText.h"
#include "engine/run/SceneFile.h"
#include "engine/run/modCommon.h"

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

// The translate line of a copy standing on the floor, whose height need not be whole.
void AppendRestingTranslate(std::string& out, int x, double y, int z)
{
    out += "  translate < ";
    AppendNumber(out, x);
    out += ", ";
    out += ShortestDecimal(y);
    out += ", ";
    AppendNumber(out, z);
    out += " >";
    out += kLineEnd;
}

}  // namespace

CopyValues DrawCopy(RandomSource& source, const ReplicationSettings& settings, const ColorTable& colors)
{
    CopyValues values;
    values.pauses = {RandInt(source, 1000, 5000), RandInt(source, 1000, 5000)};
    values.color = settings.RandomObjectColors ? std::string_view(RandColor(source, colors))
                                               : std::string_view(settings.ObjectColor);
    if (settings.RandomObjectRotation) {
        // Three separate draws, one for each axis in turn.
        values.rx = RandInt(source, 1, 360);
        values.ry = RandInt(source, 1, 360);
        values.rz = RandInt(source, 1, 360);
    }
    if (settings.RandomObjectSizes)
        values.s = RandInt(source, settings.MinObjectSize, settings.MaxObjectSize);
    values.x = RandInt(source, settings.AreaX1, settings.AreaX2);
    values.y = RandInt(source, settings.AreaY1, settings.AreaY2);
    values.z = RandInt(source, settings.AreaZ1, settings.AreaZ2);
    return values;
}

void WriteObjectBlock(SceneFile& file, const ReplicationSettings& settings, std::int16_t i, const CopyValues& values,
                      const TurnAxes& turn)
{
    std::string& out = file.buffer();

    out += "// ";
    out += settings.ObjectName;
    out += " #";
    AppendNumber(out, i);
    out += kLineEnd;
    out += "object { ";
    out += settings.ObjectName;
    out += kLineEnd;
    out += "  texture { \r\n  pigment { ";
    out += values.color;
    out += " }\r\n";
    if (!settings.Texture.empty()) {
        out += settings.Texture;
        out += kLineEnd;
    }
    out += "          }\r\n \r\n";

    if (settings.RandomObjectRotation) {
        // One rotation statement about each axis in turn.
        if (turn.x)
            AppendVectorLine(out, "  rotate", values.rx, 0, 0);
        if (turn.y)
            AppendVectorLine(out, "  rotate", 0, values.ry, 0);
        if (turn.z)
            AppendVectorLine(out, "  rotate", 0, 0, values.rz);
    }
    if (settings.RandomObjectSizes)
        AppendVectorLine(out, "  scale", values.s, values.s, values.s);
    if (values.restingY)
        AppendRestingTranslate(out, values.x, *values.restingY, values.z);
    else
        AppendVectorLine(out, "  translate", values.x, values.y, values.z);
    out += "       }\r\n \r\n";

    file.flushIfFull();
}

}  // namespace scatterwright
