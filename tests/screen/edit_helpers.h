// Running the form editor in a test: keys typed as text, and edit_form from a given cell over a
// list of keys with a final Esc.
#pragma once

#include <string>
#include <vector>

#include "pc/machine/keyboard.h"
#include "screen/form.h"
#include "screen/video.h"
#include "screen_rig.h"

namespace screen::testing {

inline std::vector<pc::KeyStroke> typed(const std::string& text) {
  std::vector<pc::KeyStroke> out;
  for (char c : text) out.push_back(pc::keys::from_char(c));
  return out;
}

inline int edit(Rig& r, const Form& f, int row, int column, const std::vector<pc::KeyStroke>& strokes) {
  set_cursor(r.s, row, column);
  for (pc::KeyStroke k : strokes) r.pc.key(k);
  r.pc.key(pc::keys::kEsc);
  return edit_form(r.s, f.first());
}

}  // namespace screen::testing
