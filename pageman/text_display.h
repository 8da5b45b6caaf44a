// The text display: the topic selected in the menu, read with line, page and topic movement.
#pragma once

#include "pageman/viewer.h"

namespace pageman {

// Opens the topic of the selected lookup entry and runs the display's key loop. Returns to the
// menu (with the screen painted for it) on Esc, or when the diskette prompt was cancelled.
void open_topic(Viewer& v);

}  // namespace pageman
