#include "app/OptionParser.h"

#include <algorithm>

namespace scatterwright {

namespace {

// "-h" for a one-letter name, "--help" for a longer one.
std::string Dashed(const std::string& name) { return (name.size() == 1 ? "-" : "--") + name; }

std::string Joined(const std::vector<std::string>& parts, std::string_view between)
{
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : std::string(between)) + part;
    return joined;
}

// "-h, --help <FILE>" as the help's left column shows an option.
std::string NamesColumn(const CommandLineOption& option)
{
    std::vector<std::string> dashed;
    for (const std::string& name : option.names())
        dashed.push_back(Dashed(name));
    std::string column = Joined(dashed, ", ");
    if (!option.valueName().empty())
        column += option.valueOptional() ? " [<" + option.valueName() + ">]" : " <" + option.valueName() + ">";
    return column;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// An option's lines of help: its names in a column `namesWidth` wide, and its
// description beside them, broken at blanks so that no line passes column 79.
std::string OptionLines(const std::string& names, std::size_t namesWidth, std::string_view description)
{
    const std::string_view indentation = "  ";
    std::size_t namesShown = 0;
    const auto nextNames = [&] {
        std::string part = names.substr(std::min(namesShown, names.size()), namesWidth);
        namesShown += part.size();
        return part;
    };
    const std::size_t widest = 79 - (indentation.size() + namesWidth + 1);
    std::string text;
    std::size_t lineStart = 0;
    std::ptrdiff_t lastBlank = -1;
    std::size_t column = 0;
    for (std::size_t i = 0; i < description.size(); ++i) {
        ++column;
        const char c = description[i];
        if (IsBlank(c))
            lastBlank = static_cast<std::ptrdiff_t>(i);
        std::size_t breakAt = 0;
        std::size_t nextStart = 0;
        bool breaks = true;
        if (column > widest && lastBlank != -1) {
            breakAt = static_cast<std::size_t>(lastBlank);
            nextStart = breakAt + 1;
        } else if ((column + 1 > widest && lastBlank == -1) || i + 1 == description.size()) {
            // A word longer than the line is cut where the line ends.
            breakAt = i + 1;
            nextStart = breakAt;
        } else if (c == '\n') {
            breakAt = i;
            nextStart = i + 1;
        } else {
            breaks = false;
        }
        if (!breaks)
            continue;
        std::string shown = nextNames();
        shown.resize(std::max(shown.size(), namesWidth), ' ');
        text += std::string(indentation) + shown + ' ';
        text += std::string(description.substr(lineStart, breakAt - lineStart)) + '\n';
        column = 0;
        lastBlank = -1;
        lineStart = nextStart;
        // A line starts at a word, not at the blank before it.
        if (lineStart < description.size() && IsBlank(description[lineStart]))
            ++lineStart;
        i = lineStart;
    }
    while (namesShown < names.size())
        text += std::string(indentation) + nextNames() + '\n';
    return text;
}

}  // namespace

bool CommandLineOption::hasName(std::string_view name) const
{
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

void OptionParser::addOption(const CommandLineOption& option)
{
    m_options.push_back(&option);
    m_values.emplace_back();
}

std::ptrdiff_t OptionParser::indexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < m_options.size(); ++i)
        if (m_options[i]->hasName(name))
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

bool OptionParser::readOption(std::string_view name, const std::string& argument, std::size_t& next,
                              const std::vector<std::string>& arguments)
{
    const std::ptrdiff_t index = indexOf(name);
    if (index < 0) {
        m_unknown.emplace_back(name);
        return false;
    }
    m_found.emplace_back(name);
    const std::size_t assign = argument.find('=');
    std::vector<std::string>& values = m_values[static_cast<std::size_t>(index)];
    if (m_options[static_cast<std::size_t>(index)]->valueName().empty()) {
        if (assign == std::string::npos)
            return true;
        m_valueProblem = "Unexpected value after '" + argument.substr(0, assign) + "'.";
        return false;
    }
    if (assign != std::string::npos) {
        values.push_back(argument.substr(assign + 1));
        return true;
    }
    if (m_options[static_cast<std::size_t>(index)]->valueOptional()) {
        if (next < arguments.size() && !arguments[next].starts_with('-'))
            values.push_back(arguments[next++]);
        return true;
    }
    if (next == arguments.size()) {
        m_valueProblem = "Missing value after '" + argument + "'.";
        return false;
    }
    values.push_back(arguments[next++]);
    return true;
}

bool OptionParser::parse(const std::vector<std::string>& arguments)
{
    m_found.clear();
    m_unknown.clear();
    m_positional.clear();
    m_valueProblem.clear();
    for (auto& values : m_values)
        values.clear();
    bool read = true;
    bool onlyArguments = false;
    std::size_t next = 1;
    while (next < arguments.size()) {
        const std::string& argument = arguments[next++];
        if (onlyArguments || argument.size() < 2 || argument[0] != '-') {
            m_positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyArguments = true;
            continue;
        }
        const std::string named = argument.substr(argument[1] == '-' ? 2 : 1);
        const std::string name = named.substr(0, named.find('='));
        read = readOption(name, argument, next, arguments) && read;
    }
    return read;
}

std::string OptionParser::errorText() const
{
    if (!m_valueProblem.empty())
        return m_valueProblem;
    if (m_unknown.size() == 1)
        return "Unknown option '" + m_unknown.front() + "'.";
    if (m_unknown.size() > 1)
        return "Unknown options: " + Joined(m_unknown, ", ") + ".";
    return {};
}

bool OptionParser::isSet(const CommandLineOption& option) const
{
    return std::any_of(m_found.begin(), m_found.end(), [&option](const std::string& name) {
        return option.hasName(name);
    });
}

std::vector<std::string> OptionParser::values(const CommandLineOption& option) const
{
    for (std::size_t i = 0; i < m_options.size(); ++i)
        if (m_options[i] == &option)
            return m_values[i];
    return {};
}

std::string OptionParser::value(const CommandLineOption& option) const
{
    const std::vector<std::string> given = values(option);
    return given.empty() ? std::string() : given.back();
}

std::string OptionParser::helpText(std::string_view program, std::string_view description) const
{
    std::string text = "Usage: " + std::string(program) + (m_options.empty() ? "" : " [options]") + "\n";
    if (!description.empty())
        text += std::string(description) + "\n";
    text += "\n";
    if (m_options.empty())
        return text;
    text += "Options:\n";
    std::vector<std::string> columns;
    std::size_t widest = 0;
    for (const CommandLineOption* option : m_options) {
        columns.push_back(NamesColumn(*option));
        widest = std::max(widest, columns.back().size());
    }
    const std::size_t namesWidth = std::min<std::size_t>(50, widest + 1);
    for (std::size_t i = 0; i < m_options.size(); ++i)
        text += OptionLines(columns[i], namesWidth, m_options[i]->description());
    return text;
}

}  // namespace scatterwright
