// The speaker: tones through timer channel 2, and the buzz made by toggling the speaker bit.
#pragma once

#include "screen/screen.h"

namespace screen {

// A square wave of `frequency` Hz for `duration` units of about 59 ms (0 counts as 1); silent
// for frequencies outside 20-20000 Hz.
void tone(Screen& s, int frequency, int duration);
// A rasp of about 490 Hz lasting about a tenth of a second.
void buzz(Screen& s);

}  // namespace screen
