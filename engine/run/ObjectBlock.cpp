#include "engine/run/ObjectBlock.h"

#include "engine/run/DecimalText.h"
#include "engine/run/SceneFile.h"
#include "engine/run/modCommon.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace scatterwright {

namespace {

// The text of every whole number below 1000, in four bytes each: up to three
// digits, then their count. Angles, sizes and most coordinates are written
// from here with one load and one store.
struct SmallWhole {
    char digits[3];
    char length;
};

constexpr std::array<SmallWhole, 1000> SmallWholes()
{
    std::array<SmallWhole, 1000> table{};
    for (unsigned u = 0; u < table.size(); ++u) {
        SmallWhole& entry = table[u];
        entry.length = static_cast<char>(1 + (u >= 10) + (u >= 100));
        for (unsigned rest = u, place = static_cast<unsigned>(entry.length); place-- > 0; rest /= 10)
            entry.digits[place] = static_cast<char>('0' + rest % 10);
    }
    return table;
}

constexpr std::array<SmallWhole, 1000> kSmallWholes = SmallWholes();

// The last three digits of a number of 1000 or more, with their zeros.
constexpr std::array<std::array<char, 3>, 1000> ThreeDigits()
{
    std::array<std::array<char, 3>, 1000> table{};
    for (unsigned u = 0; u < table.size(); ++u)
        table[u] = {static_cast<char>('0' + u / 100), static_cast<char>('0' + u / 10 % 10),
                    static_cast<char>('0' + u % 10)};
    return table;
}

constexpr std::array<std::array<char, 3>, 1000> kThreeDigits = ThreeDigits();

// Plain decimal digits, a minus sign when negative, nothing else: most of a
// block's bytes, the copy numbers among them. The small numbers' four bytes
// are stored whole; the bytes past the number lie within the room and are
// written over by what follows.
inline char* PutWhole(char* at, std::int16_t value)
{
    *at = '-';
    at += value < 0;
    const unsigned u = static_cast<unsigned>(value < 0 ? -value : value);
    const unsigned thousands = u / 1000;
    const unsigned below = u - 1000 * thousands;
    if (thousands == 0) {
        std::memcpy(at, &kSmallWholes[below], sizeof(SmallWhole));
        return at + kSmallWholes[below].length;
    }
    std::memcpy(at, &kSmallWholes[thousands], sizeof(SmallWhole));
    at += kSmallWholes[thousands].length;
    std::memcpy(at, kThreeDigits[below].data(), 3);
    return at + 3;
}

// Writes a block's text straight into the scene file's buffer. Whoever asks
// for the room counts every byte: the fixed text of a block's lines, with
// kMostNumberBytes for each whole number, plus its texts at their lengths.
class BlockText {
public:
    BlockText(SceneFile& file, std::size_t most) : m_file(file), m_at(file.room(most)) {}
    ~BlockText() { m_file.commit(m_at); }
    BlockText(const BlockText&) = delete;
    BlockText& operator=(const BlockText&) = delete;

    template <std::size_t N>
    BlockText& operator<<(const char (&literal)[N])
    {
        std::memcpy(m_at, literal, N - 1);
        m_at += N - 1;
        return *this;
    }
    BlockText& operator<<(std::string_view text)
    {
        std::memcpy(m_at, text.data(), text.size());
        m_at += text.size();
        return *this;
    }
    BlockText& operator<<(std::int16_t value)
    {
        m_at = PutWhole(m_at, value);
        return *this;
    }

    static constexpr std::size_t kMostNumberBytes = 6;  // "-32768"

private:
    SceneFile& m_file;
    char* m_at;
};

// The most a block's own lines take besides its name, colour, texture and
// transform lines: about 60 bytes, and the copy number.
constexpr std::size_t kMostFixedBlockBytes = 96 + BlockText::kMostNumberBytes;

// The most one transform line takes besides its numbers: "  translate < ",
// eleven commas and " >" for a matrix's twelve numbers.
constexpr std::size_t kMostStepBytes = 48;

// The most decimals a pose writes: a scale's three, a lean's three angles, a
// lift and a matrix's twelve numbers, or a resting height.
constexpr std::size_t kMostDecimals = 20;

// The pose's decimal numbers, made before the block's room is asked for, in
// the order they are written; none for a copy of whole numbers only.
struct PoseDecimals {
    std::array<std::string, kMostDecimals> texts;
    std::size_t count = 0;
    std::size_t bytes = 0;

    explicit PoseDecimals(std::span<const PoseStep> steps)
    {
        for (const PoseStep& step : steps)
            for (std::size_t i = 0; i < step.count(); ++i)
                if (!step.isWhole(i)) {
                    texts[count] = ShortestDecimal(step.numbers[i]);
                    bytes += texts[count++].size();
                }
    }
};

// Commas separate the components in every vector: POV-Ray reads "< 3 -5 2 >"
// as the two-component "< 3-5, 2 >", which would put every copy with a
// negative coordinate in the wrong place.
void WriteStep(BlockText& out, const PoseStep& step, const std::string*& decimal)
{
    switch (step.kind) {
    case PoseStep::Kind::Scale: out << "  scale < "; break;
    case PoseStep::Kind::Rotate: out << "  rotate < "; break;
    case PoseStep::Kind::Translate: out << "  translate < "; break;
    case PoseStep::Kind::Matrix: out << "  matrix < "; break;
    }
    for (std::size_t i = 0; i < step.count(); ++i) {
        if (i > 0)
            out << ", ";
        if (step.isWhole(i))
            out << static_cast<std::int16_t>(step.numbers[i]);
        else
            out << std::string_view(*decimal++);
    }
    out << " >\r\n";
}

// The copy's pigment with the texture modifiers, as a run has always written
// it; a texture drawn for it, named, with the modifiers after it; or with the
// object's own texture kept, no texture block at all.
void WriteTexture(BlockText& out, const ReplicationSettings& settings, const CopyValues& values)
{
    if (settings.Variety.keepTexture) {
        out << " \r\n";
        return;
    }
    if (!values.variety.texture.empty()) {
        out << "  texture { " << values.variety.texture;
        if (!settings.Texture.empty())
            out << "\r\n" << settings.Texture << "\r\n         ";
        out << " }\r\n \r\n";
        return;
    }
    out << "  texture { \r\n  pigment { " << values.color << " }\r\n";
    if (!settings.Texture.empty())
        out << settings.Texture << "\r\n";
    out << "          }\r\n \r\n";
}

}  // namespace

CopyDraws::CopyDraws(const ReplicationSettings& settings, const ColorTable& colors)
    : m_settings(settings),
      m_colors(colors),
      m_reals(5 + (settings.RandomObjectColors ? 1 : 0) + (settings.RandomObjectRotation ? 3 : 0)
              + (settings.RandomObjectSizes ? 1 : 0)),
      m_pause(1000, 5000),
      m_angle(1, 360),
      m_size(settings.MinObjectSize, settings.MaxObjectSize),
      m_x(settings.AreaX1, settings.AreaX2, settings.AreaX2Exact, settings.PositionDecimals),
      m_y(settings.AreaY1, settings.AreaY2, settings.AreaY2Exact, settings.PositionDecimals),
      m_z(settings.AreaZ1, settings.AreaZ2, settings.AreaZ2Exact, settings.PositionDecimals)
{}

CopyValues CopyDraws::draw(RandomSource& source) const
{
    // A copy's reals are drawn in one call, in the order they are used.
    std::array<double, 10> drawn;
    source.fill(std::span(drawn).first(m_reals));
    const double* r = drawn.data();

    CopyValues values;
    values.pauses = {m_pause.of(r[0]), m_pause.of(r[1])};
    r += 2;
    values.color = m_settings.RandomObjectColors ? std::string_view(RandColorOf(*r++, m_colors))
                                                 : std::string_view(m_settings.ObjectColor);
    if (m_settings.RandomObjectRotation) {
        // Three separate draws, one for each axis in turn.
        values.rx = m_angle.of(r[0]);
        values.ry = m_angle.of(r[1]);
        values.rz = m_angle.of(r[2]);
        r += 3;
    }
    if (m_settings.RandomObjectSizes)
        values.s = m_size.of(*r++);
    values.x = m_x.of(r[0]);
    values.y = m_y.of(r[1]);
    values.z = m_z.of(r[2]);
    values.variety = DrawVariety(source, m_settings);
    return values;
}

CopyValues DrawCopy(RandomSource& source, const ReplicationSettings& settings, const ColorTable& colors)
{
    return CopyDraws(settings, colors).draw(source);
}

void WriteObjectBlock(SceneFile& file, const ReplicationSettings& settings, std::int16_t i, const CopyValues& values,
                      const CopyPose& pose)
{
    const CopyPose::Written steps = pose.written();
    const PoseDecimals decimals(steps.all());
    const std::string_view object = values.variety.object.empty() ? settings.ObjectName : values.variety.object;
    const std::size_t numbers = 3 * steps.count + 9;
    BlockText out(file, kMostFixedBlockBytes + 2 * object.size() + values.color.size() + settings.Texture.size()
                            + values.variety.texture.size() + kMostStepBytes * steps.count
                            + numbers * BlockText::kMostNumberBytes + decimals.bytes);
    out << "// " << object << " #" << i << "\r\n";
    out << "object { " << object << "\r\n";
    WriteTexture(out, settings, values);
    const std::string* decimal = decimals.texts.data();
    for (const PoseStep& step : steps.all())
        WriteStep(out, step, decimal);
    out << "       }\r\n \r\n";
}

}  // namespace scatterwright
