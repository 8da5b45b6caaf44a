// The viewer's one renderer: fills the window from a byte buffer in menu mode (the contents),
// text mode (the chunk of the text window) or help mode (a help panel).
#pragma once

#include <cstdint>

#include "pageman/viewer.h"

namespace pageman {

struct Drawing {
  uint16_t stop;  // offset of the first byte not drawn
  // Text mode only: the loaded text ran out before the window was full although the volume goes
  // on. Nothing below the text was drawn; the caller loads the chunk at the top line and draws
  // again.
  bool short_of_text;
};

// Draws from `offset` in the mode that `window_mode` and `help_shown` give, then the bottom
// lines; updates `end_flag` and `marker_cell`.
Drawing draw_window(Viewer& v, uint16_t offset);

}  // namespace pageman
