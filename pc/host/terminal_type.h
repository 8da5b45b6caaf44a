// What the terminal type (TERM) says about the terminal, asked before anything is drawn.
#pragma once

namespace pc::host {

// Colours a terminal type offers (0 for none); -1 when the type is not known.
int terminal_colours(const char* term_type, int fd);

}  // namespace pc::host
