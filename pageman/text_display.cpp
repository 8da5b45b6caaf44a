// Opening a topic, the text display's key loop and its movements.
#include "pageman/text_display.h"

#include "pageman/document.h"
#include "pageman/help.h"
#include "pageman/keyboard.h"
#include "pageman/renderer.h"
#include "pageman/screen.h"
#include "pageman/text_window.h"
#include "pageman/texts.h"
#include "pageman/volumes.h"
#include "pageman/window_layout.h"

namespace pageman {

namespace {

constexpr uint8_t kLf = 0x0A, kCr = 0x0D, kHeadingMark = '~';
constexpr uint32_t kHeadingLead = 48;  // a topic is loaded from this far before its position
constexpr int kLoadedAhead = 2000;     // text kept loaded after the top line
constexpr int kPageLines = 23;

// Draws the text from `text_top`. A page of long lines can take more than the chunk: the drawing
// then loads on, and the chunk goes back to the top line, from where the movements go.
void draw_text(Viewer& v) {
  WindowState& w = v.window;
  w.first_column = forty_columns(v) ? 1 : kTextFirstColumn;
  w.key_line = texts::kTextKeyLine;
  uint32_t chunk_start = v.text.chunk_start;
  uint32_t loads = v.text.loads;
  w.page_end = chunk_start + draw_window(v, w.text_top);
  if (v.text.loads != loads) {
    load_chunk(v, chunk_start + w.text_top);
    w.text_top = 0;
  }
}

uint16_t line_start_after(BackwardScan lf) { return lf.found ? static_cast<uint16_t>(lf.offset + 1) : 0; }

void line_down(Viewer& v) {
  uint16_t lf = scan_forward(v, v.window.text_top, kLf);
  uint16_t end = loaded_end(v);
  v.window.text_top = lf < end ? static_cast<uint16_t>(lf + 1) : end;
}

// The first line not shown can lie beyond the loaded text when the page's lines are long.
void page_down(Viewer& v) {
  uint32_t offset = v.window.page_end - v.text.chunk_start;
  if (offset > loaded_end(v)) {
    load_chunk(v, v.window.page_end);
    offset = 0;
  }
  v.window.text_top = static_cast<uint16_t>(offset);
}

void next_topic(Viewer& v) { v.window.text_top = find_heading(v, scan_forward(v, v.window.text_top, kCr)); }

void line_up(Viewer& v) {
  v.window.end_flag = EndFlag::moving_back;
  v.window.text_top = line_start_after(scan_backward(v, v.window.text_top - 2, kLf));
}

void page_up(Viewer& v) {
  v.window.end_flag = EndFlag::moving_back;
  int at = v.window.text_top - 2;
  for (int line = 0; line < kPageLines; ++line) {
    BackwardScan lf = scan_backward(v, at, kLf);
    if (!lf.found) {
      v.window.text_top = 0;
      return;
    }
    at = lf.offset - 1;
  }
  v.window.text_top = static_cast<uint16_t>(at + 2);
}

void previous_topic(Viewer& v) {
  v.window.end_flag = EndFlag::moving_back;
  BackwardScan tilde = scan_backward(v, v.window.text_top, kHeadingMark);
  v.window.text_top = line_start_after(scan_backward(v, tilde.offset, kLf));
}

void stay(Viewer&) {}

struct Movement {
  uint8_t digit;  // the keypad's digit with Num Lock on; 0 when the key has none
  uint8_t scan;
  void (*action)(Viewer&);
  bool ignored_at_end;
};

constexpr Movement kMovements[] = {
    {'2', kScanDown, line_down, true},   {'3', kScanPgDn, page_down, true},
    {'6', kScanRight, next_topic, true}, {'7', kScanHome, stay, true},
    {'1', kScanEnd, stay, true},         {'8', kScanUp, line_up, false},
    {'9', kScanPgUp, page_up, false},    {'4', kScanLeft, previous_topic, false},
    {'5', kScanCentre, stay, false},     {0, kScanGreyMinus, stay, false},
    {0, kScanGreyPlus, stay, false},
};

const Movement* movement_for(Key key) {
  for (const Movement& mv : kMovements)
    if (key == extended_key(mv.scan) || (mv.digit != 0 && key == ascii_key(mv.digit))) return &mv;
  return nullptr;
}

void move(Viewer& v, const Movement& mv) {
  WindowState& w = v.window;
  if (w.end_flag == EndFlag::reached_end && mv.ignored_at_end) return;
  uint32_t loads = v.text.loads;
  mv.action(v);
  if (!v.text.at_volume_end && loaded_end(v) - w.text_top < kLoadedAhead) {
    load_chunk(v, position_of(v, w.text_top));
    w.text_top = 0;
  }
  bool loaded = v.text.loads != loads;
  if (loaded) paint_window(v);  // a load clears the screen; the text is then drawn again
  else if (w.end_flag == EndFlag::reached_end) return;
  if (w.end_flag == EndFlag::moving_back) w.end_flag = EndFlag::reached_end;  // no second notice
  draw_text(v);
}

void help(Viewer& v) {
  v.window.key_line = texts::kTextHelpKeyLine;
  show_help(v, HelpSequence::text);
  paint_window(v);
  draw_text(v);
}

void text_view(Viewer& v) {
  for (;;) {
    Key key = read_text_key(v);
    if (key == kEscKey) return;
    if (key == extended_key(kScanF1)) help(v);
    else if (const Movement* mv = movement_for(key)) move(v, *mv);
  }
}

void back_to_menu(Viewer& v) {
  v.screen.window_mode = WindowMode::menu;
  paint_window(v);
}

}  // namespace

void open_topic(Viewer& v) {
  v.screen.window_mode = WindowMode::text;
  LookupEntry topic = lookup_entry(v, v.menu.selected_lookup);
  if (!mount_volume(v, topic.letter)) return back_to_menu(v);
  load_chunk(v, topic.position >= kHeadingLead ? topic.position - kHeadingLead : 0);
  paint_window(v);
  v.window.text_top = find_heading(v, 0);
  // Whatever the menu's last drawing left in the flag, a short first page shows its notice.
  v.window.end_flag = EndFlag::filled;
  draw_text(v);
  text_view(v);
  back_to_menu(v);
}

}  // namespace pageman
