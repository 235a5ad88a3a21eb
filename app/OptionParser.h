#pragma once
// The command line's options read without Qt: long options given as --name,
// -name, --name=value or --name value, one-letter ones as -h, and "--" before
// arguments that are no options. The messages and the layout of the help are
// those the program has always printed, so that scripts that read them go on
// working.

#include <cstddef>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace scatterwright {

// An option by its names, what --help says of it, and the name of its value
// when it takes one.
class CommandLineOption final {
public:
    CommandLineOption(std::vector<std::string> names, std::string description, std::string valueName = {},
                      bool valueOptional = false)
        : m_names(std::move(names)),
          m_description(std::move(description)),
          m_valueName(std::move(valueName)),
          m_valueOptional(valueOptional)
    {
    }

    const std::vector<std::string>& names() const { return m_names; }
    const std::string& description() const { return m_description; }
    // Empty for an option that takes no value.
    const std::string& valueName() const { return m_valueName; }
    // A value that may be left out: given with "=", or as the next argument when that is no option.
    bool valueOptional() const { return m_valueOptional; }
    bool hasName(std::string_view name) const;

private:
    std::vector<std::string> m_names;
    std::string m_description;
    std::string m_valueName;
    bool m_valueOptional = false;
};

class OptionParser final {
public:
    // The option must outlive the parser; --help lists options in the order they are added.
    void addOption(const CommandLineOption& option);

    // Reads the arguments, the program's name first. False when one is an
    // unknown option or lacks its value, or a switch is given one; errorText() says which.
    bool parse(const std::vector<std::string>& arguments);
    std::string errorText() const;

    bool isSet(const CommandLineOption& option) const;
    // The value given last, or nothing.
    std::string value(const CommandLineOption& option) const;
    std::vector<std::string> values(const CommandLineOption& option) const;
    // The names of the options found, as given and in their order, one for each time given.
    const std::vector<std::string>& optionNames() const { return m_found; }
    const std::vector<std::string>& positionalArguments() const { return m_positional; }

    // "Usage: PROGRAM [options]", the description, and every option with its
    // description wrapped to 79 columns.
    std::string helpText(std::string_view program, std::string_view description) const;

private:
    // The index of the option named `name`, or -1.
    std::ptrdiff_t indexOf(std::string_view name) const;
    // Reads the option `name` that `argument` gives, and its value from
    // `argument` or from the next argument, moving `next` past it.
    bool readOption(std::string_view name, const std::string& argument, std::size_t& next,
                    const std::vector<std::string>& arguments);

    std::vector<const CommandLineOption*> m_options;
    std::vector<std::vector<std::string>> m_values;
    std::vector<std::string> m_found;
    std::vector<std::string> m_unknown;
    std::vector<std::string> m_positional;
    std::string m_valueProblem;
};

}  // namespace scatterwright
