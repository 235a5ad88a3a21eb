#pragma once
// GoogleTest prints a run's error as the main window words it, so that a
// failed check on a run or a reading says why it was refused.

#include "engine/run/RunError.h"
#include "gui/shell/FieldNames.h"

#include <ostream>

namespace scatterwright {

inline void PrintTo(const RunError& error, std::ostream* out) { *out << Describe(error, WindowNamer(false)); }

}  // namespace scatterwright
