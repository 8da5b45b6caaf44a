// The terminal library (libtinfo) as the reference that our own terminfo reading and expansion
// are compared with: the entry read through setupterm and tigetstr as the programs once did.
#pragma once

#include <array>
#include <string>

#include "pc/host/terminal/terminal_type.h"

namespace reference {

pc::host::TerminalType terminal_type(const char* term_type);
// tiparm's result; the library's static variables are as the calls before left them.
std::string expand(const std::string& capability, const std::array<int, 9>& params);
// The library's static variables back to 0.
void clear_static_variables();

}  // namespace reference
