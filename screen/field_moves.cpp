// The form editor's cursor keys.
#include "screen/edit_keys.h"
#include "screen/number_fields.h"
#include "screen/text_output.h"

namespace screen {

void move_left(EditSession& e) {
  prev_field_cell(e.map, e.cursor);
  if constexpr (kDkcfgBuild) {
    if (at_fraction_after_integer(e.map, e.cursor)) prev_field_cell(e.map, e.cursor);
  }
}

void move_right(EditSession& e) { next_field_cell(e.map, e.cursor); }

void move_vertically(EditSession& e, int rows) {
  int rows_on_screen = e.map.rows();
  int start = e.cursor.row;
  do {
    e.cursor.row += rows;
    if (e.cursor.row < 1) e.cursor.row = rows_on_screen;
    if (e.cursor.row > rows_on_screen) e.cursor.row = 1;
  } while (map_at(e.map, e.cursor) == 0 && e.cursor.row != start);
  if constexpr (kDkcfgBuild) land_on_number(e.map, e.cursor);
}

void move_home(EditSession& e) {
  e.cursor = {1, 1};
  if (map_at(e.map, e.cursor) == 0) next_field_cell(e.map, e.cursor);
}

void move_to_text_end(EditSession& e) {
  uint8_t m = e.m();
  if (m == 0 || is_number_part(m)) return;
  int n = run_length(e.map, e.cursor);
  get_text(e.s, e.cursor.row, e.cursor.column, e.line, n);
  int last = n - 1;
  while (last >= 0 && e.line[last] == ' ') --last;
  // Just after the text, or the field's last cell when the text fills it or there is none.
  int offset = (last >= 0 && last < n - 1) ? last + 1 : n - 1;
  place(e.map, e.cursor, e.c + offset);
}

void move_to_next_field(EditSession& e) {
  if constexpr (kDkcfgBuild) {
    // Over a number's fraction as well.
    if (is_fraction_part(e.map.at(e.c + 2))) place(e.map, e.cursor, e.c + 2);
  }
  run_end(e.map, e.cursor);
  next_field_cell(e.map, e.cursor);
}

void move_to_field_start(EditSession& e) {
  prev_field_cell(e.map, e.cursor);
  run_start(e.map, e.cursor);
  if constexpr (kDkcfgBuild) {
    if (at_fraction_after_integer(e.map, e.cursor)) prev_field_cell(e.map, e.cursor);
    if (is_integer_part(map_at(e.map, e.cursor))) run_end(e.map, e.cursor);
  }
}

void move_to_next_row(EditSession& e) {
  if (e.m() == 0) return;
  // A field that runs on into the next row is left at the end of the row where it ends.
  if constexpr (kDkcfgBuild) run_end(e.map, e.cursor);
  e.cursor.column = e.map.columns();
  next_field_cell(e.map, e.cursor);
}

}  // namespace screen
