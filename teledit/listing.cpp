// The listing line and the scrolling list.
#include "teledit/listing.h"

#include <cstring>
#include <string>

#include "pc/calls/bios_calls.h"
#include "screen/key_codes.h"
#include "screen/keyboard.h"
#include "screen/text_output.h"
#include "screen/video.h"
#include "teledit/directory_store.h"
#include "teledit/editor.h"
#include "teledit/record_screen.h"
#include "teledit/texts.h"

namespace teledit {

namespace {

namespace key = screen::key;
constexpr int kFirstRow = 3, kLastRow = 22, kRows = kLastRow - kFirstRow + 1;

void scroll(Editor& e, bool up) {
  // One line of rows 3-22, columns 1-80; the freed line blank.
  pc::video_scroll(e.m, up, 1, 0x07, kFirstRow - 1, 0, kLastRow - 1, 79);
}

void show_line(Editor& e, DirNode* entry, int row) {
  char line[kLineWidth + 1];
  e.current = entry;
  format_line(e, line);
  screen::put_text_attr(e.screen, row, 1, e.attr.list, line);
}

}  // namespace

void format_line(Editor& e, char* out) {
  unpack_record(e, true);
  std::string line = listing_line(read_fields(e.current->body, e.current->body_size()));
  std::memcpy(out, line.data(), kLineWidth);
  out[kLineWidth] = 0;
}

void see_directory(Editor& e) {
  screen::Screen& s = e.screen;
  const Attributes& a = e.attr;
  screen::hide_cursor(s);
  DirNode* top = nullptr;
  DirNode* walk = nullptr;  // the first entry not shown
  int filled = 0;
  bool scrollable = false;

  auto page = [&] {
    top = e.dir.head();
    screen::clear_screen(s);
    screen::put_text_attr(s, 1, 29, a.bright, texts::kTitle);
    walk = top;
    for (int row = kFirstRow; row <= kLastRow && walk; ++row, walk = walk->next) show_line(e, walk, row);
    scrollable = walk != nullptr;
    if (scrollable) {
      screen::put_text_attr(s, 25, 1, a.key, texts::kPgDn);
      screen::put_text_attr(s, 25, 6, a.text, texts::kForward);
      filled = kRows;
    }
    screen::put_text_attr(s, 24, 1, a.key, texts::kPressEsc);
    screen::set_cursor(s, 24, 20);
  };

  page();
  for (;;) {
    int k = screen::read_key(s);
    if (k == key::kEsc) {
      screen::restore_cursor(s);
      return;
    }
    if (k == key::kPgDn && scrollable) {
      if (!top->next) {
        page();
        continue;
      }
      top = top->next;
      scroll(e, true);
      if (walk) {
        show_line(e, walk, kLastRow);
        walk = walk->next;
      } else {
        --filled;
      }
      if (top->prev) {
        screen::put_text_attr(s, 25, 30, a.key, texts::kPgUp);
        screen::put_text_attr(s, 25, 36, a.text, texts::kBackward);
      }
    } else if (k == key::kPgUp && scrollable && top->prev) {
      top = top->prev;
      scroll(e, false);
      show_line(e, top, kFirstRow);
      if (walk) walk = walk->prev;
      else if (filled == kRows) walk = e.dir.tail();
      if (filled != kRows) ++filled;
      if (top == e.dir.head()) screen::fill_window(s, 25, 30, 25, 43, a.text);
    } else {
      refusal_tone(e);
    }
  }
}

}  // namespace teledit
