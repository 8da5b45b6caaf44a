// The topic menu: entry finding, selection movement and the menu's key loop.
#include "pageman/menu.h"

#include <algorithm>
#include <optional>

#include "pageman/colours.h"
#include "pageman/document.h"
#include "pageman/help.h"
#include "pageman/keyboard.h"
#include "pageman/printing.h"
#include "pageman/renderer.h"
#include "pageman/screen.h"
#include "pageman/text_display.h"
#include "pageman/texts.h"

namespace pageman {

namespace {

constexpr uint8_t kCr = 0x0D;
constexpr int kPageEntries = 10;

// Searches look at every byte read, the end mark of a short file included.
uint16_t search_end(const Viewer& v) { return v.doc.contents_read; }

bool dot_pair_at(const Viewer& v, uint32_t i) {
  return i + 1 < search_end(v) && contents_byte(v, static_cast<uint16_t>(i)) == '.' &&
         contents_byte(v, static_cast<uint16_t>(i + 1)) == '.';
}

// The nearest pair of full stops that begins before `from`.
std::optional<uint16_t> dot_pair_before(const Viewer& v, uint16_t from) {
  for (int i = from - 1; i >= 0; --i)
    if (dot_pair_at(v, static_cast<uint32_t>(i))) return static_cast<uint16_t>(i);
  return std::nullopt;
}

std::optional<uint16_t> cr_before(const Viewer& v, uint16_t from) {
  for (int i = from - 1; i >= 0; --i)
    if (contents_byte(v, static_cast<uint16_t>(i)) == kCr) return static_cast<uint16_t>(i);
  return std::nullopt;
}

uint32_t cr_at_or_after(const Viewer& v, uint32_t from) {
  while (from < search_end(v) && contents_byte(v, static_cast<uint16_t>(from)) != kCr) ++from;
  return from;
}

// Start of the line after the one at `offset`, if the contents go on.
std::optional<uint16_t> line_after(const Viewer& v, uint16_t offset) {
  uint32_t cr = cr_at_or_after(v, offset);
  if (cr + 2 >= v.doc.contents_end) return std::nullopt;
  return static_cast<uint16_t>(cr + 2);
}

void select_first_entry(Viewer& v) {
  v.menu.menu_top = 0;
  find_entry(v, 0);
}

enum class MenuAction { none, redraw, leave };

void page(Viewer& v, void (*step)(Viewer&)) {
  for (int i = 0; i < kPageEntries; ++i) step(v);
}

void colour_key(Viewer& v, void (*step)(Viewer&)) {
  step(v);
  paint_window(v);
}

void help(Viewer& v) {
  v.window.key_line = texts::kMenuHelpKeyLine;
  show_help(v, HelpSequence::menu);
  v.screen.window_mode = WindowMode::menu;
  paint_window(v);
}

MenuAction act_on(Viewer& v, Key key) {
  uint16_t entry = v.menu.selected_lookup;
  if (key == kEscKey) return MenuAction::leave;
  if (key == kEnterKey) {
    open_topic(v);
    return MenuAction::redraw;
  }
  // The keypad sends digits while Num Lock is on; the arrows' own codes work as well.
  if (key == ascii_key('2') || key == extended_key(kScanDown)) next_entry(v);
  else if (key == ascii_key('8') || key == extended_key(kScanUp)) previous_entry(v);
  else if (key == ascii_key('3') || key == extended_key(kScanPgDn)) page(v, next_entry);
  else if (key == ascii_key('9') || key == extended_key(kScanPgUp)) page(v, previous_entry);
  else if (key == extended_key(kScanF1)) help(v);
  else if (key == extended_key(kScanF2)) mark_range_first(v, entry);
  else if (key == extended_key(kScanF4)) mark_range_last(v, entry);
  else if (key == extended_key(kScanF6)) print_all(v);
  else if (key == extended_key(kScanF5) && colour_keys_work(v)) colour_key(v, next_text_colour);
  else if (key == extended_key(kScanF7) && colour_keys_work(v)) colour_key(v, next_selected_colour);
  else if (key == extended_key(kScanF9) && colour_keys_work(v)) colour_key(v, next_background_colour);
  else return MenuAction::none;
  return MenuAction::redraw;
}

// Draws the menu, scrolling one line at a time until the selected entry is wholly on the screen.
void draw_menu(Viewer& v) {
  MenuState& menu = v.menu;
  for (;;) {
    v.screen.window_mode = WindowMode::menu;
    v.window.first_column = forty_columns(v) ? 1 : 21;
    if (menu.menu_top > menu.entry_start) menu.menu_top = menu.entry_start;
    v.window.key_line = texts::kMenuKeyLine;
    menu.menu_stop = static_cast<uint16_t>(draw_window(v, menu.menu_top));
    if (menu.menu_stop >= menu.entry_end) return;
    // An entry taller than the window stays with its first line on top, cut off at the bottom.
    std::optional<uint16_t> next = line_after(v, menu.menu_top);
    if (!next || *next > menu.entry_start) return;
    menu.menu_top = *next;
  }
}

}  // namespace

bool find_entry(Viewer& v, uint16_t offset) {
  const uint32_t end = search_end(v);
  uint32_t at = offset;
  bool started = false;
  uint32_t start = 0;
  for (;;) {
    while (at < end && contents_byte(v, static_cast<uint16_t>(at)) == ' ') ++at;
    if (at >= end) return false;
    if (!started) {
      // A line of nothing but blanks: the entry begins with the next line.
      start = contents_byte(v, static_cast<uint16_t>(at)) == kCr ? at + 2 : at;
      started = true;
    }
    for (;; ++at) {
      if (at >= end) return false;
      if (dot_pair_at(v, at)) {
        v.menu.entry_start = static_cast<uint16_t>(start);
        v.menu.entry_end = static_cast<uint16_t>(std::min<uint32_t>(cr_at_or_after(v, at), v.doc.contents_end));
        return true;
      }
      if (contents_byte(v, static_cast<uint16_t>(at)) == kCr) {
        at += 2;
        // An empty line drops what was collected: titles above it are never selected.
        if (at < end && contents_byte(v, static_cast<uint16_t>(at)) == kCr) {
          at += 2;
          started = false;
        }
        break;
      }
    }
  }
}

void next_entry(Viewer& v) {
  if (v.menu.selected_lookup >= last_entry(v)) return;
  if (find_entry(v, static_cast<uint16_t>(v.menu.entry_end + 2))) ++v.menu.selected_lookup;
}

void previous_entry(Viewer& v) {
  MenuState& menu = v.menu;
  if (menu.selected_lookup > 0) --menu.selected_lookup;
  // Back over this entry's predecessor to the dot leader of the one before it, then forward.
  std::optional<uint16_t> leader = dot_pair_before(v, menu.entry_start);
  std::optional<uint16_t> line_end = leader ? cr_before(v, *leader) : std::nullopt;
  std::optional<uint16_t> earlier = line_end ? dot_pair_before(v, *line_end) : std::nullopt;
  if (!earlier || !find_entry(v, static_cast<uint16_t>(cr_at_or_after(v, *earlier) + 2))) select_first_entry(v);
}

void start_menu(Viewer& v) {
  select_first_entry(v);
  v.menu.selected_lookup = 0;
  v.screen.window_mode = WindowMode::menu;
  paint_window(v);
}

void topic_menu(Viewer& v) {
  for (;;) {
    draw_menu(v);
    MenuAction action;
    do action = act_on(v, read_menu_key(v));
    while (action == MenuAction::none);
    if (action == MenuAction::leave) return;
  }
}

}  // namespace pageman
