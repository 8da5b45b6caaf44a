// The topic menu: the contents shown line for line in 20 rows, the selection moved from entry to
// entry, and the keys that open, print, colour and explain.
#pragma once

#include <cstdint>

#include "pageman/viewer.h"

namespace pageman {

// Selects the entry that begins at or after `offset`; false when there is none (the selection
// is then left as it was).
bool find_entry(Viewer& v, uint16_t offset);
// Move the selection by one entry; at either end, and at the last lookup entry, it stays.
void next_entry(Viewer& v);
void previous_entry(Viewer& v);

// The first entry selected, the contents shown from their start, the screen painted.
void start_menu(Viewer& v);
// The menu loop; returns on Esc.
void topic_menu(Viewer& v);

}  // namespace pageman
