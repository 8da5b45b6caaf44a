// show_help_pages and read_help_line. The help file: a page index of 4-byte offsets from its
// first byte, and pages of a kind byte and lines, each page ended by a form-feed line.
#include "dkcfg/help_pages.h"

#include <string>

#include "dkcfg/dkcfg.h"
#include "dkcfg/messages.h"
#include "pc/calls/dos_calls.h"
#include "screen/break_handlers.h"
#include "screen/heap.h"
#include "screen/key_codes.h"
#include "screen/keyboard.h"
#include "screen/text_output.h"
#include "screen/video.h"

namespace dkcfg {

namespace {

constexpr int kPageRows = 23;
constexpr int kLineBuffer = 160;
constexpr char kFormFeed = 0x0C;
using screen::key::kEsc;
using screen::key::kPgDn;
using screen::key::kPgUp;

const char* key_line(char kind) {
  switch (kind) {
    case 'S': return "                                                                 Esc-Exit screen";
    case 'F': return "PgDn-Next page                                                   Esc-Exit screen";
    case 'M': return "PgDn-Next page                PgUp-Previous page                 Esc-Exit screen";
    case 'L': return "                              PgUp-Previous page                 Esc-Exit screen";
    default: return nullptr;
  }
}

bool read_index(pc::Machine& m, uint16_t handle, int page, uint32_t& offset) {
  uint8_t entry[4];
  if (!pc::dos_seek(m, handle, 4 * page, 0).ok) return false;
  pc::DosResult r = pc::dos_read(m, handle, entry, 4);
  if (!r.ok || r.value != 4) return false;
  offset = entry[0] | entry[1] << 8 | entry[2] << 16 | uint32_t{entry[3]} << 24;
  return true;
}

// The page loop over an open help file; returns when the user leaves or a read fails.
void page_through(Dkcfg& d, uint16_t handle, int page) {
  screen::Screen& s = d.screen;
  int help_attribute = d.own[field::kAttrHelpMessages];
  for (;;) {
    uint32_t offset = 0;
    if (!read_index(d.machine, handle, page, offset)) return;
    if (!pc::dos_seek(d.machine, handle, static_cast<int32_t>(offset), 0).ok) return;
    char kind = 0;
    pc::dos_read(d.machine, handle, &kind, 1);
    screen::fill_window(s, 1, 1, 25, 80, help_attribute);
    char line[kLineBuffer];
    for (int row = 1; row <= kPageRows; ++row) {
      if (!read_help_line(d, line, kLineBuffer, handle)) return;
      if (line[0] == kFormFeed) break;
      screen::put_text(s, row, 1, line);
    }
    if (const char* keys = key_line(kind)) screen::put_text_attr(s, 25, 1, d.own[field::kAttrFkeyLines], keys);
    for (;;) {
      int key = screen::read_key(s);
      if (key == kEsc) return;
      if (key == kPgDn && (kind == 'F' || kind == 'M')) {
        ++page;
        break;
      }
      if (key == kPgUp && (kind == 'M' || kind == 'L')) {
        --page;
        break;
      }
      beep(d);
    }
  }
}

}  // namespace

bool read_help_line(Dkcfg& d, char* buffer, int size, uint16_t handle) {
  int n = 0;
  for (;;) {
    if (n == size - 1) break;
    char c = 0;
    pc::DosResult r = pc::dos_read(d.machine, handle, &c, 1);
    if (!r.ok || r.value == 0) {
      buffer[n] = 0;
      return false;
    }
    if (c == '\n') {
      if (n > 0) --n;  // the carriage return before the line feed
      break;
    }
    buffer[n++] = c;
  }
  buffer[n] = 0;
  return true;
}

void show_help_pages(Dkcfg& d, int page) {
  screen::Screen& s = d.screen;
  int columns = screen::screen_columns(s);
  screen::HeapBlock saved = screen::checked_alloc(s, static_cast<uint16_t>(columns * 50 + 1));
  screen::save_cells(s, 1, 1, saved.data(), columns * 50);
  screen::hide_cursor(s);
  int row = 1, column = 1;
  screen::get_cursor(s, row, column);
  screen::set_cursor(s, 1, 1);
  screen::fill_window(s, 1, 1, 25, 80, d.own[field::kAttrHelpMessages]);

  const char* name = text_at(d.own, field::kHelpFile);
  pc::DosResult opened = pc::dos_open(d.machine, name, 0);
  if (opened.ok) {
    page_through(d, opened.value, page);
    pc::dos_close(d.machine, opened.value);
  } else {
    screen::put_text(s, 1, 1, (std::string("The help file, ") + name + ", is not available.").c_str());
    screen::put_text_attr(s, 25, 1, d.own[field::kAttrFkeyLines], "Press any key to return.");
    screen::read_key(s);
  }

  screen::restore_cells(s, 1, 1, saved.data(), columns * 50);
  saved = screen::HeapBlock();
  screen::set_cursor(s, row, column);
  screen::restore_cursor(s);
  screen::take_critical_error(s);  // a failing help file shows no error report
}

}  // namespace dkcfg
