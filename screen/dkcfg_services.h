// The screen services that only the configurator's build has: video modes, reading a cell's
// attribute, and cutting trailing blanks.
#pragma once

#include "screen/build.h"
#include "screen/screen.h"

static_assert(screen::kDkcfgBuild, "these services exist only in the configurator's build");

namespace screen {

void set_video_mode(Screen& s, int mode);
int get_video_mode(Screen& s);
// The attribute (0-255) of one cell, read between retraces on the colour adapter.
int get_attribute(Screen& s, int row, int column);
// Replaces the trailing blanks (20h only) by zero bytes; returns the length that remains.
int trim_right(char* text);

}  // namespace screen
