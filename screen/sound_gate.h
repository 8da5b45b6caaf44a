// The library's two sounds, the message line's buzz and the editor's end-of-fields tone: through
// the configurator's sound gate in its build, straight to the speaker in the directory editor's.
#pragma once

#include "screen/screen.h"

namespace screen {

void gated_buzz(Screen& s);
void gated_tone(Screen& s, int frequency, int duration);

}  // namespace screen
