// Keys through the keyboard BIOS, and the wait for a key that keeps the lock-key indicators of
// row 25 current.
#pragma once

#include <cstdint>

#include "screen/screen.h"

namespace screen {

// Waits for a key: its ASCII code, or 256 + the scan code for an extended key.
int read_key(Screen& s);
// 1 when a key is waiting, without taking it.
int key_waiting(Screen& s);
// The BIOS shift-state byte (80h Insert, 40h Caps, 20h Num, 10h Scroll Lock).
int shift_state(Screen& s);
// Waits for a key while showing INSERT, CL, NL and SL at the right end of row 25, then reads it.
int get_key(Screen& s);

}  // namespace screen
