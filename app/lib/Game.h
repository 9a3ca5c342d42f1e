#pragma once
// The game program: sets up the data directory, the log, the store and the runtime, loads the
// first scene (the splash, or --scene) and runs frames until the time is up, the script quits or a signal arrives.
// Exit codes: 0 done, 2 bad arguments, input script, --pref or an unusable data directory.
#include "app/lib/Options.h"

namespace app {

int Run(const Options& options);
int Main(int argc, const char* const* argv);

}  // namespace app
