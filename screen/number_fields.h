// Numbers in the configurator's build of the form editor. An integer part (kinds 90h-9Fh) shows
// its value right-aligned, "0" for an empty value, and the cursor rests on its last cell; digits
// enter it from the right as on a calculator. A fraction part (A0h-AFh) lies two cells to the
// right of the integer part's last cell, is zero-filled and is edited like a normal field, cell by
// cell. These routines exist in that build only.
#pragma once

#include <cstdint>

#include "screen/cell_map.h"
#include "screen/edit_session.h"

namespace screen {

// A number is entered at the last cell of its integer part or at the first of its fraction part.
void land_on_number(const CellMap& map, FieldCursor& cursor);
// On the first cell of a fraction part whose integer part ends two cells to the left.
bool at_fraction_after_integer(const CellMap& map, const FieldCursor& cursor);
// A key accepted on an integer part: "." goes on to the fraction, a digit enters from the right.
void enter_digit(EditSession& e, int key);
// Del on an integer part: its characters move one cell right, the last one drops out.
void delete_in_integer(EditSession& e);
// Ctrl-End on a number part: the whole number becomes "0".
void clear_number(EditSession& e);
// What Ctrl-Home leaves in a cell of a number part.
char cleared_number_cell(const CellMap& map, int cell);
// After Ctrl-Home: from a fraction part back to its integer part.
void leave_cleared_fraction(EditSession& e);

}  // namespace screen
