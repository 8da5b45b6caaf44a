// The lengths of the printer's escape sequences, so that every sequence, known to the virtual
// printer or not, is taken whole and never prints its parameters as text.
#pragma once

#include <cstdint>
#include <string_view>

namespace dot_matrix {

// Whether ESC `command` followed by `params` is a whole sequence. A command the printer does
// not know takes no parameters.
bool escape_complete(uint8_t command, std::string_view params);

}  // namespace dot_matrix
