// The terminfo entry of a terminal type, looked up and let go again.
#include "pc/host/terminal_type.h"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace pc::host {

TerminalTraits terminal_traits(const char* term_type, int fd) {
  TerminalTraits traits;
  if (!term_type || !*term_type) return traits;
  int err = 0;
  TERMINAL* saved = cur_term;
  if (setupterm(const_cast<char*>(term_type), fd, &err) != OK || err != 1) {
    set_curterm(saved);
    return traits;
  }
  traits.known = true;
  const char* cup = tigetstr(const_cast<char*>("cup"));
  traits.addressable = cup && cup != reinterpret_cast<const char*>(-1) && *cup;
  int colours = tigetnum(const_cast<char*>("colors"));
  traits.colours = colours > 0 ? colours : 0;
  del_curterm(cur_term);
  set_curterm(saved);
  return traits;
}

}  // namespace pc::host
