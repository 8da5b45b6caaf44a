// The checks a menu screen makes of its fields when the user leaves it or saves.
#pragma once

#include "dkcfg/forms.h"

namespace dkcfg {

struct Dkcfg;

// Runs the screen's checks for the key that ended editing; on the first failure shows its
// message, beeps, puts the cursor on the failing row and returns false.
bool check_screen(Dkcfg& d, FormId screen, int key);

}  // namespace dkcfg
