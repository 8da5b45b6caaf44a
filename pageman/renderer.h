// The viewer's one renderer: fills the window from a byte buffer in menu mode (the contents),
// text mode (the chunk of the text window) or help mode (a help panel).
#pragma once

#include <cstdint>

#include "pageman/viewer.h"

namespace pageman {

// Draws from `offset` in the mode that `window_mode` and `help_shown` give, then the bottom
// lines; updates `end_flag` and `marker_cell`. Returns the offset of the first byte not drawn.
// In text mode the drawing loads the following chunks for as long as its lines need (a page of
// long lines holds more than one chunk); the offsets then count from the first byte of the chunk
// the drawing began in, so the result can lie beyond the chunk that is loaded at its end.
uint32_t draw_window(Viewer& v, uint16_t offset);

}  // namespace pageman
