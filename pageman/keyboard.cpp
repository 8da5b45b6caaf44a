// Key reading of the menu and the text display.
#include "pageman/keyboard.h"

#include "pc/machine/address_map.h"
#include "pc/calls/dos_calls.h"

namespace pageman {

void discard_typeahead(Viewer& v) {
  // The first 15 words of the BIOS key buffer become null keys (0, 0); its head and tail stay,
  // so keys typed ahead are read as null keys, which the key loops ignore.
  constexpr uint16_t kWords = 15;
  for (uint16_t i = 0; i < kWords; ++i)
    v.m.mem().write16(pc::bios_data(static_cast<uint16_t>(pc::bda::kKbdBuffer + 2 * i)), 0);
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
