// change_number_format: F1 on the record screen carries the number over into the next format.
#pragma once

namespace teledit {

struct EditBuffers;

// Merges the number of the current format into raw_number, spreads raw_number right-aligned over
// the parts of every format, and moves on to the next format (1, 2, 3, 4, 1).
void change_number_format(EditBuffers& b);

}  // namespace teledit
