// Cursor, shapes, clearing and border through the video BIOS, page 0.
#include "screen/video.h"

#include "pc/calls/bios_calls.h"

namespace screen {

namespace {
constexpr uint8_t kMonoMode = 7;
constexpr uint16_t kCursorOff = 0x2000;  // bit 5 of the start line
}  // namespace

int screen_columns(Screen& s) { return pc::video_get_mode(s.machine).columns; }

void set_cursor(Screen& s, int row, int column) {
  pc::video_set_cursor(s.machine, static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1), 0);
}

void get_cursor(Screen& s, int& row, int& column) {
  pc::CursorInfo c = pc::video_get_cursor(s.machine, 0);
  row = c.row + 1;
  column = c.column + 1;
}

void hide_cursor(Screen& s) {
  pc::CursorInfo c = pc::video_get_cursor(s.machine, 0);
  pc::video_set_cursor_shape(s.machine, static_cast<uint16_t>(c.shape | kCursorOff));
}

void set_cursor_shapes(Screen& s, int mono_shape, int colour_shape) {
  s.mono_cursor_shape = static_cast<uint16_t>(mono_shape);
  s.colour_cursor_shape = static_cast<uint16_t>(colour_shape);
  restore_cursor(s);
}

void restore_cursor(Screen& s) {
  bool mono = pc::video_get_mode(s.machine).mode == kMonoMode;
  pc::video_set_cursor_shape(s.machine, mono ? s.mono_cursor_shape : s.colour_cursor_shape);
}

void clear_screen(Screen& s) { pc::video_scroll(s.machine, true, 0, 0x07, 0, 0, 24, 79); }

void set_border_colour(Screen& s, int colour) {
  if (pc::video_get_mode(s.machine).mode != kMonoMode) pc::video_set_border(s.machine, static_cast<uint8_t>(colour));
}

}  // namespace screen
