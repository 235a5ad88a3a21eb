#pragma once
// A failure of the catalogue tool, worded for the person running it.

#include <stdexcept>
#include <string>

namespace scatterwright {

class ToolError final : public std::runtime_error {
public:
    explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace scatterwright
