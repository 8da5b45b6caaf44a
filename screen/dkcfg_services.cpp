// Video modes, one cell's attribute, and trailing blanks (configurator's build).
#include "screen/dkcfg_services.h"

#include <cstring>

#include "pc/calls/bios_calls.h"
#include "screen/screen_access.h"

namespace screen {

void set_video_mode(Screen& s, int mode) { pc::video_set_mode(s.machine, static_cast<uint8_t>(mode)); }

int get_video_mode(Screen& s) { return pc::video_get_mode(s.machine).mode; }

int get_attribute(Screen& s, int row, int column) {
  ScreenAccess a = screen_info(s);
  pc::FarPtr at = cell_address(a, row, column).plus(1);
  int attribute = 0;
  single_access(s, a, [&] { attribute = s.machine.mem().read8(at); });
  return attribute;
}

int trim_right(char* text) {
  auto length = static_cast<int>(std::strlen(text));
  while (length > 0 && text[length - 1] == ' ') text[--length] = 0;
  return length;
}

}  // namespace screen
