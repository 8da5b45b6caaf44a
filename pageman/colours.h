// The three colour keys of the topic menu: F5 text, F7 selected topic, F9 background.
#pragma once

#include "pageman/viewer.h"

namespace pageman {

// False in video mode 7, where the colours do not change (and nothing is redrawn).
bool colour_keys_work(const Viewer& v);

void next_text_colour(Viewer& v);
void next_selected_colour(Viewer& v);
// The background runs through 0-7 in a circle and skips the two foreground colours.
void next_background_colour(Viewer& v);

}  // namespace pageman
