// The help loop: built-in panels shown one after the other on Enter, until Esc.
#pragma once

#include "pageman/viewer.h"

namespace pageman {

enum class HelpSequence {
  menu,  // "Selecting Topics", "Printing Topics", "Changing Colors" (not in video mode 7)
  text,  // "Displaying Topics", "Locating Topics"
};

// Shows the caller's panels in a circle, with the key line the caller has put in `key_line`;
// returns on Esc with `window_mode` text (the caller repaints and redraws its own screen).
void show_help(Viewer& v, HelpSequence sequence);

}  // namespace pageman
