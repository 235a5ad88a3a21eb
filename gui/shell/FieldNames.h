#pragma once
// How the windows name the fields of the engine's errors: the main window by
// its captions in double quotes, the placement window by its labels as its
// sentences begin with them.

#include "engine/run/RunError.h"

#include <string>

namespace scatterwright {

// The main window's caption of a field, in double quotes; the scene file's box
// is captioned by the mode. Files are named by what they hold.
std::string WindowFieldName(RunField field, bool createMode);

// The main window's words for its errors.
FieldNamer WindowNamer(bool createMode);

// The placement window's words for its refusals, which say which boxes to check.
FieldNamer PlacementWindowNamer();

}  // namespace scatterwright
