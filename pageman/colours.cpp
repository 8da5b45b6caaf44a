// The colour keys.
#include "pageman/colours.h"

namespace pageman {

bool colour_keys_work(const Viewer& v) { return v.screen.video_mode != 7; }

void next_text_colour(Viewer& v) { v.screen.text_colour = (v.screen.text_colour + 1) % 16; }

void next_selected_colour(Viewer& v) { v.screen.selected_colour = (v.screen.selected_colour + 1) % 16; }

void next_background_colour(Viewer& v) {
  ScreenState& s = v.screen;
  int candidate = s.background_colour + 1;
  for (;;) {
    if (candidate >= 8) candidate = 0;
    if (candidate != s.selected_colour && candidate != s.text_colour) break;
    ++candidate;
  }
  s.background_colour = static_cast<uint8_t>(candidate);
}

}  // namespace pageman
