// The terminfo entry of a terminal type, looked up and let go again.
#include "pc/host/terminal_type.h"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace pc::host {

int terminal_colours(const char* term_type, int fd) {
  if (!term_type || !*term_type) return -1;
  int err = 0;
  TERMINAL* saved = cur_term;
  if (setupterm(const_cast<char*>(term_type), fd, &err) != OK || err != 1) {
    set_curterm(saved);
    return -1;
  }
  int colours = tigetnum(const_cast<char*>("colors"));
  del_curterm(cur_term);
  set_curterm(saved);
  return colours > 0 ? colours : 0;
}

}  // namespace pc::host
