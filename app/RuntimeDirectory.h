#pragma once
// The folder for the user's runtime files, which Qt looks into while it starts
// (to find out whether the program runs in a Flatpak sandbox). When the
// environment has lost XDG_RUNTIME_DIR, as it does after su or in a plain
// console session, Qt warns on every start and falls back to a folder of its
// own; the program gives Qt a valid folder instead, so that warning only
// appears for a folder that is really wrong.

namespace scatterwright {

// Sets XDG_RUNTIME_DIR, when it is unset or empty, to the user's
// /run/user/<uid>, or else to /tmp/runtime-<user>, made when missing; only a
// folder the user owns, with no access for anyone else, is taken. Call before
// the application object is made.
void ProvideRuntimeDirectory();

}  // namespace scatterwright
