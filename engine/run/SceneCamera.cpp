#include "engine/run/SceneCamera.h"

#include "engine/run/SpaceVector.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

namespace scatterwright {

namespace {

struct Token {
    std::string_view text;
    std::size_t line = 1;
    bool number = false;
    bool word = false;
};

bool WordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// The scene's words, numbers and marks, its comments and strings left out.
// POV-Ray's block comments nest.
std::vector<Token> Tokens(std::string_view text)
{
    std::vector<Token> tokens;
    std::size_t line = 1;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '\n') {
            ++line;
            ++at;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++at;
        } else if (text.compare(at, 2, "//") == 0) {
            at = text.find('\n', at);
            if (at == std::string_view::npos)
                break;
        } else if (text.compare(at, 2, "/*") == 0) {
            int depth = 0;
            do {
                if (text.compare(at, 2, "/*") == 0) {
                    ++depth;
                    at += 2;
                } else if (text.compare(at, 2, "*/") == 0) {
                    --depth;
                    at += 2;
                } else {
                    line += text[at] == '\n';
                    ++at;
                }
            } while (depth > 0 && at < text.size());
        } else if (c == '"') {
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                if (text[at] == '\\')
                    ++at;
                else if (text[at] == '\n')
                    ++line;
            }
            ++at;
        } else if (WordStart(c)) {
            const std::size_t start = at;
            while (at < text.size() && (WordStart(text[at]) || Digit(text[at])))
                ++at;
            tokens.push_back({text.substr(start, at - start), line, false, true});
        } else if (Digit(c) || (c == '.' && at + 1 < text.size() && Digit(text[at + 1]))) {
            const std::size_t start = at;
            while (at < text.size() && (Digit(text[at]) || text[at] == '.'))
                ++at;
            if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
                std::size_t exponent = at + 1;
                if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
                    ++exponent;
                if (exponent < text.size() && Digit(text[exponent])) {
                    at = exponent;
                    while (at < text.size() && Digit(text[at]))
                        ++at;
                }
            }
            tokens.push_back({text.substr(start, at - start), line, true, false});
        } else {
            tokens.push_back({text.substr(at, 1), line, false, false});
            ++at;
        }
    }
    return tokens;
}

// A value of the camera's items: a number, or a vector once a vector is in it.
struct Value {
    Position v;
    bool vector = false;
};

Value Times(const Value& a, const Value& b, bool divide)
{
    const auto op = [divide](double p, double q) { return divide ? p / q : p * q; };
    return {{op(a.v.x, b.v.x), op(a.v.y, b.v.y), op(a.v.z, b.v.z)}, a.vector || b.vector};
}

Value Number(double n) { return {{n, n, n}, false}; }

// What a camera statement sets, POV-Ray's defaults where it sets nothing.
struct CameraSettings {
    Position location{0, 0, 0};
    std::optional<Position> lookAt;
    Position direction{0, 0, 1};
    Position right{1.33, 0, 0};
    Position up{0, 1, 0};
    Position sky{0, 1, 0};
    std::optional<double> angle;
    bool rightFromImage = false;
};

// Reads one camera statement's items from its opening brace on.
class CameraItems {
public:
    CameraItems(const std::vector<Token>& tokens, std::size_t brace, double aspect)
        : m_tokens(tokens), m_at(brace + 1), m_aspect(aspect)
    {}

    // Nothing when every item is read; otherwise what could not be.
    std::optional<std::string> read()
    {
        while (m_at < m_tokens.size() && m_tokens[m_at].text != "}") {
            const Token& item = m_tokens[m_at++];
            const std::string_view word = item.text;
            if (!item.word)
                return "\"" + std::string(word) + "\" where an item of the camera belongs";
            if (word == "perspective")
                continue;
            std::optional<std::string> problem;
            if (word == "location")
                problem = vector(settings.location);
            else if (word == "look_at")
                problem = vector(settings.lookAt.emplace());
            else if (word == "direction")
                problem = vector(settings.direction);
            else if (word == "right") {
                m_usedImage = false;
                problem = vector(settings.right);
                settings.rightFromImage = m_usedImage;
            } else if (word == "up")
                problem = vector(settings.up);
            else if (word == "sky")
                problem = vector(settings.sky);
            else if (word == "angle") {
                Value value;
                problem = expression(value);
                if (!problem && value.vector)
                    problem = "a vector as its angle";
                settings.angle = value.v.x;
            } else if (word == "aperture" || word == "blur_samples" || word == "focal_point" || word == "confidence"
                       || word == "variance") {
                // Focal blur changes no ray's direction through the picture.
                Value ignored;
                problem = expression(ignored);
                if (!problem && word == "blur_samples" && m_at < m_tokens.size() && m_tokens[m_at].text == ",") {
                    ++m_at;
                    problem = expression(ignored);
                }
            } else
                return "\"" + std::string(word) + "\"";
            if (problem)
                return problem;
        }
        if (m_at >= m_tokens.size())
            return "no closing brace";
        return std::nullopt;
    }

    CameraSettings settings;

private:
    std::optional<std::string> vector(Position& into)
    {
        Value value;
        if (auto problem = expression(value))
            return problem;
        into = value.v;
        return std::nullopt;
    }

    // A product of factors, such as x*image_width/image_height or -2.5*y.
    std::optional<std::string> expression(Value& value)
    {
        if (auto problem = factor(value))
            return problem;
        while (m_at < m_tokens.size() && (m_tokens[m_at].text == "*" || m_tokens[m_at].text == "/")) {
            const bool divide = m_tokens[m_at++].text == "/";
            Value next;
            if (auto problem = factor(next))
                return problem;
            value = Times(value, next, divide);
        }
        if (m_at < m_tokens.size() && (m_tokens[m_at].text == "+" || m_tokens[m_at].text == "-"))
            return std::string("an expression");
        return std::nullopt;
    }

    std::optional<std::string> factor(Value& value)
    {
        double sign = 1;
        while (m_at < m_tokens.size() && (m_tokens[m_at].text == "-" || m_tokens[m_at].text == "+"))
            sign *= m_tokens[m_at++].text == "-" ? -1 : 1;
        if (m_at >= m_tokens.size())
            return std::string("no closing brace");
        const Token& token = m_tokens[m_at++];
        if (token.number) {
            value = Number(sign * Parse(token.text));
            return std::nullopt;
        }
        if (token.text == "<")
            return components(sign, value);
        if (token.text == "x" || token.text == "y" || token.text == "z") {
            value = {{token.text == "x" ? sign : 0, token.text == "y" ? sign : 0, token.text == "z" ? sign : 0}, true};
            return std::nullopt;
        }
        if (token.text == "image_width" || token.text == "image_height") {
            m_usedImage = true;
            value = Number(sign * (token.text == "image_width" ? m_aspect : 1));
            return std::nullopt;
        }
        if (token.word)
            return "the identifier " + std::string(token.text);
        return token.text == "(" ? std::string("an expression") : "\"" + std::string(token.text) + "\"";
    }

    // <a, b, c> of plain numbers; a shorter vector takes 0 for what it leaves out.
    std::optional<std::string> components(double sign, Value& value)
    {
        double parts[3] = {0, 0, 0};
        for (int i = 0;; ++i) {
            double partSign = 1;
            while (m_at < m_tokens.size() && (m_tokens[m_at].text == "-" || m_tokens[m_at].text == "+"))
                partSign *= m_tokens[m_at++].text == "-" ? -1 : 1;
            if (m_at >= m_tokens.size())
                return std::string("no closing brace");
            const Token& token = m_tokens[m_at++];
            if (!token.number)
                return token.word ? "the identifier " + std::string(token.text) : std::string("an expression");
            if (i < 3)
                parts[i] = partSign * Parse(token.text);
            if (m_at >= m_tokens.size())
                return std::string("no closing brace");
            const std::string_view next = m_tokens[m_at++].text;
            if (next == ">")
                break;
            if (next != ",")
                return std::string("an expression");
        }
        value = {{sign * parts[0], sign * parts[1], sign * parts[2]}, true};
        return std::nullopt;
    }

    static double Parse(std::string_view text)
    {
        double number = 0;
        std::from_chars(text.data(), text.data() + text.size(), number);
        return number;
    }

    const std::vector<Token>& m_tokens;
    std::size_t m_at;
    double m_aspect;
    bool m_usedImage = false;
};

constexpr double kDegrees = std::numbers::pi / 180;

// POV-Ray's camera after its items: the angle sets the direction's length
// from the right vector's, and look_at turns the three vectors, keeping
// their lengths and whether the picture's x runs to the right.
CameraRays RaysOf(const CameraSettings& items)
{
    CameraRays rays{items.location, items.direction, items.right, items.up};
    if (items.angle && *items.angle > 0 && *items.angle < 180)
        rays.direction = (0.5 * Length(rays.right) / std::tan(*items.angle * kDegrees / 2)) * Unit(rays.direction);
    if (!items.lookAt)
        return rays;
    const double directionLength = Length(rays.direction), upLength = Length(rays.up),
                 rightLength = Length(rays.right);
    const double handedness = Dot(Cross(rays.up, rays.direction), rays.right);
    const Position direction = Unit(*items.lookAt - rays.location);
    Position right = Cross(items.sky, direction);
    if (Length(right) < 1e-10)
        right = rays.right;
    right = Unit(right);
    const Position up = Unit(Cross(direction, right));
    rays.direction = directionLength * direction;
    rays.up = upLength * up;
    rays.right = (handedness < 0 ? -rightLength : rightLength) * right;
    return rays;
}

}  // namespace

CameraReading ReadLastCamera(std::string_view text, double aspect)
{
    const std::vector<Token> tokens = Tokens(text);
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i)
        if (tokens[i].text == "camera" && tokens[i + 1].text == "{" && (i == 0 || tokens[i - 1].text != "="))
            last = i;
    CameraReading reading;
    if (!last)
        return reading;
    reading.line = tokens[*last].line;
    CameraItems items(tokens, *last + 1, aspect);
    if (auto problem = items.read()) {
        reading.outcome = CameraReading::Outcome::Unreadable;
        reading.why = *problem;
        return reading;
    }
    reading.outcome = CameraReading::Outcome::Read;
    reading.camera.rays = RaysOf(items.settings);
    reading.camera.angle = items.settings.angle;
    reading.camera.rightFromImage = items.settings.rightFromImage;
    return reading;
}

SceneCamera CameraLookingAt(const Position& location, const Position& lookAt, std::optional<double> angle,
                            double aspect)
{
    CameraSettings items;
    items.location = location;
    items.right = {aspect, 0, 0};
    items.lookAt = lookAt;
    items.angle = angle;
    SceneCamera camera;
    camera.rays = RaysOf(items);
    camera.angle = angle;
    camera.rightFromImage = true;
    return camera;
}

double HorizontalAngle(const CameraRays& rays)
{
    return 2 * std::atan(0.5 * Length(rays.right) / Length(rays.direction)) / kDegrees;
}

}  // namespace scatterwright
