// The form editor's state during one edit_form, handed to the key actions.
#pragma once

#include "screen/cell_map.h"
#include "screen/screen.h"

namespace screen {

struct EditSession {
  Screen& s;
  const CellMap& map;
  char* line;           // line buffer: rows x columns + 2 bytes
  FieldCursor cursor;   // where the key acts; moved by it
  int c = 0;            // the cursor's cell at the top of the pass
  bool fresh_number = false;  // configurator's build: the next digit starts a new value

  uint8_t m() const { return map.at(c); }
};

}  // namespace screen
