// Ctrl-Break, Ctrl-C and critical errors captured for the whole run (configurator's build):
// breaks are ignored, and a device failing during a DOS call makes that call fail with the
// reason recorded, instead of DOS's abort-retry-ignore prompt.
#pragma once

#include <cstdint>

#include "screen/build.h"
#include "screen/screen.h"

static_assert(screen::kDkcfgBuild, "break handling exists only in the configurator's build");

namespace screen {

// Saves vectors 1Bh, 23h and 24h and points them at the library's handlers, which are placed in
// the program's own memory.
void install_break_handlers(Screen& s);
// Puts the saved vectors back (24h, then 23h, then 1Bh), interrupts disabled meanwhile.
void remove_break_handlers(Screen& s);
// The critical-error word recorded since the last call (0 = none); clears it.
int take_critical_error(Screen& s);

}  // namespace screen
