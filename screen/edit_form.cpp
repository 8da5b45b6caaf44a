// The form editor's pass loop: one key per pass, dispatched by the key table; the field values
// live on the screen and go into the result buffers at the end.
#include "screen/cell_map.h"
#include "screen/edit_keys.h"
#include "screen/form.h"
#include "screen/heap.h"
#include "screen/key_codes.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"
#include "screen/number_fields.h"
#include "screen/text_output.h"
#include "screen/video.h"

namespace screen {

namespace {

bool is_exit_key(const int16_t* exit_keys, int k) {
  for (const int16_t* p = exit_keys; p && *p; ++p)
    if (*p == k) return true;
  return false;
}

// Handles one key; true when it ends editing.
bool handle_key(EditSession& e, int k) {
  switch (k) {
    case key::kEsc:
    case key::kCtrlC: return true;
    case key::kLeft: move_left(e); break;
    case key::kRight: move_right(e); break;
    case key::kUp: move_vertically(e, -1); break;
    case key::kDown: move_vertically(e, +1); break;
    case key::kIns: break;  // the BIOS flips its insert toggle; get_key shows it
    case key::kHome: move_home(e); break;
    case key::kEnd: move_to_text_end(e); break;
    case key::kTab: move_to_next_field(e); break;
    case key::kShiftTab: move_to_field_start(e); break;
    case key::kEnter: move_to_next_row(e); break;
    case key::kBackspace: delete_left(e); break;
    case key::kDel: delete_here(e); break;
    case key::kCtrlEnd: clear_to_field_end(e); break;
    case key::kCtrlHome: clear_all_fields(e); break;
    default:
      if (k >= key::kExtended) return true;
      enter_character(e, k);
  }
  return false;
}

void copy_results(Screen& s, const FormItem* form) {
  for (const FormItem* item = form; item; item = item->next)
    if (item->result && !is_header(item->kind)) get_text(s, 1, item->position, item->result, item->length);
}

}  // namespace

int edit_form(Screen& s, const FormItem* form) {
  s.indicator_redraw = 1;
  int rows = s.screen_rows, columns = screen_columns(s);
  auto cells = static_cast<uint16_t>(rows * columns);
  HeapBlock line = checked_alloc(s, static_cast<uint16_t>(cells + 2));
  HeapBlock map_bytes = checked_alloc(s, static_cast<uint16_t>(cells + 1));
  CellMap map(map_bytes.data(), rows, columns);
  map.build(form);

  EditSession e{s, map, line.chars(), {1, 1}};
  get_cursor(s, e.cursor.row, e.cursor.column);
  if (map_at(map, e.cursor) == 0) {
    next_field_cell(map, e.cursor);
  } else if constexpr (kDkcfgBuild) {
    land_on_number(map, e.cursor);
  }
  if constexpr (kDkcfgBuild) e.fresh_number = true;

  int k = 0;
  bool done = false;
  while (!done) {
    set_cursor(s, e.cursor.row, e.cursor.column);
    e.c = cell_index(map, e.cursor);
    k = get_key(s);
    // The message goes at the next key, whatever the key is.
    if (s.message_pending) {
      s.message_pending = 0;
      clear_message(s);
    } else {
      s.indicator_redraw = 0;
    }
    done = is_exit_key(s.exit_keys, k) || handle_key(e, k);
    if constexpr (kDkcfgBuild) {
      int cell = cell_index(map, e.cursor);
      e.fresh_number = cell != e.c && is_integer_part(map.at(cell));
    }
  }

  copy_results(s, form);
  s.indicator_redraw = 1;
  return k;
}

}  // namespace screen
