#pragma once
// A replication run without a window, as the command line asks for it.

#include "app/CommandLine.h"
#include "engine/system/ProgramPaths.h"
#include "engine/run/RunError.h"

#include <string>

namespace scatterwright {
class CancelToken;
}

namespace scatterwright {

// Makes the run through the same checks, catalogue reader and engine as the
// window's Replicate command, with the catalogue reader and POV-Ray of
// `programs`. Returns nothing on success, or the one message for standard
// error, which names the option where the window names its field.
// A cancelled stop ends the run at its next copy, or its measuring at once,
// and the run is undone. A run that wrote as many copies as fit, fewer than
// asked for, puts the line that says so into shortfall; it is left empty otherwise.
std::optional<std::string> RunBatch(const BatchRequest& request, const ProgramPaths& programs,
                                    const CancelToken* stop = nullptr, std::string* shortfall = nullptr);

// How the command line names a field: by its option.
std::string OptionName(RunField field, bool createMode);

// The command line's words for the engine's errors: each field named by its
// option, and what to give on the command line instead.
// The lean is named leanOption, as it was typed.
FieldNamer CommandLineNamer(bool createMode, const std::string& leanOption = "--lean");

}  // namespace scatterwright
