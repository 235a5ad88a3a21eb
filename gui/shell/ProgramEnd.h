#pragma once
// The program's end, by Exit, by closing the main window or by a signal from
// the session, may come while modal windows run event loops of their own: the
// About window at start-up, a message box, a dialog, a file dialog. Each of
// them must be put away for the end to take effect, and the code after their
// exec() must not take the answer of a window put away for a next step.

namespace scatterwright {

// From now on the program is ending: no message box opens any more, and every
// modal window still open is put away as if cancelled, innermost first.
void BeginProgramEnd();

// Whether the program has begun to end; code that would start a next step
// after a modal window (open the main window, write a file, start POV-Ray)
// asks this first.
bool ProgramEnding();

}  // namespace scatterwright
