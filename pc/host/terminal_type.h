// What the terminal type (TERM) says about the terminal, asked before anything is drawn.
#pragma once

namespace pc::host {

struct TerminalTraits {
  bool known = false;        // terminfo has an entry for the type
  bool addressable = false;  // it can move the cursor to a cell (cup): a full screen can be drawn
  int colours = 0;           // colours it offers, 0 for none
};

TerminalTraits terminal_traits(const char* term_type, int fd);

}  // namespace pc::host
