// Key reading of the menu and the text display.
#include "pageman/keyboard.h"

#include "pc/dos_calls.h"

namespace pageman {

void discard_typeahead(Viewer& v) {
  // DOS's flush empties the BIOS buffer and forgets a half-read extended key. Zeroing the
  // buffer's words instead would leave null keys behind, which DOS reads as Ctrl-Break.
  pc::Regs r;
  r.set_ah(0x0C);
  r.set_al(0x00);
  v.m.int86(0x21, r);
}

Key read_menu_key(Viewer& v) {
  discard_typeahead(v);
  uint8_t first = pc::dos_read_key_raw(v.m);
  if (first != 0) return ascii_key(first);
  return extended_key(pc::dos_read_key(v.m));
}

Key read_text_key(Viewer& v) {
  discard_typeahead(v);
  uint8_t first = pc::dos_read_key(v.m);
  if (first != 0) return ascii_key(first);
  return extended_key(pc::dos_read_key(v.m));
}

}  // namespace pageman
