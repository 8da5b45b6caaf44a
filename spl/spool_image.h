// A copy's image as the program file brings it: the code area with its three handler entries
// and the SpoolBlock's initial contents; and the number fields of the status text it carries.
#pragma once

#include <cstdint>

#include "pc/machine/machine.h"
#include "spl/spool_block.h"

namespace spl {

// Lays the image out behind the prefix at `psp` and returns the copy it makes.
Spool load_image(pc::Machine& m, uint16_t psp);

// Writes a status field: four characters, right-aligned, at least one digit.
void set_status_field(Spool& s, int line, uint16_t value);  // line 1 size, 2 memory, 3 printer
// The status text's address, for DOS's "$" text output.
inline pc::FarPtr status_text(const Spool& s) { return s.at(block::kStatusText); }

}  // namespace spl
