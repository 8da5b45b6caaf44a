// The row-25 message line.
#include "screen/message_line.h"

#include "screen/sound_gate.h"
#include "screen/text_output.h"

namespace screen {

namespace {
constexpr int kMessageRow = 25;
constexpr int kMessageColumns = 65;  // the lock-key indicators to the right stay visible
constexpr int kRowBytes = 160;
}  // namespace

void show_message_line(Screen& s, const char* text) {
  gated_buzz(s);
  save_cells(s, kMessageRow, 1, s.message_save.data(), kRowBytes);
  fill_window(s, kMessageRow, 1, kMessageRow, kMessageColumns, s.message_attribute & 0xFF);
  put_text(s, kMessageRow, 1, text);
}

int show_message(Screen& s, const char* text) {
  if (!text) return 0;
  show_message_line(s, text);
  s.message_pending = 1;
  return 1;
}

void clear_message(Screen& s) { restore_cells(s, kMessageRow, 1, s.message_save.data(), kRowBytes); }

}  // namespace screen
