#pragma once
// Where the catalogue tool takes its colour names from: a plain list with one
// name a line, or a POV-Ray include file whose colour declarations it reads.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scatterwright {

struct SourceName {
    std::string text;
    std::size_t line;  // from 1, for messages
};

// Every line that holds more than blanks gives one name, with the blanks and
// tabs at its ends and its line end (LF or CR LF) taken off.
std::vector<SourceName> ReadNameList(std::string_view text);

// The names of the declarations `#declare NAME = color ...`, `colour ...` or
// `rgb ...`, in the order they stand; comments and strings are skipped, and so
// is every other kind of declaration.
std::vector<SourceName> ReadColorDeclarations(std::string_view text);

// True when the file name ends in ".inc", in any case.
bool IsIncludeFileName(std::string_view path);

}  // namespace scatterwright
