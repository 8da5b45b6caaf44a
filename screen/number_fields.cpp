// Number parts of the configurator's build of the form editor.
#include "screen/number_fields.h"

#include <cstring>

#include "pc/machine/cp437.h"
#include "screen/message_line.h"
#include "screen/text_output.h"

namespace screen {

namespace {

using namespace pc::literals;

// A part is the run of its cells; forms address cells linearly as row 1, column cell + 1.
struct Part {
  int start;
  int length;
  int end() const { return start + length - 1; }
};

Part part_at(const CellMap& map, int cell) {
  uint8_t m = map.at(cell);
  int start = cell, end = cell;
  while (start > 0 && map.at(start - 1) == m) --start;
  while (map.at(end + 1) == m) ++end;
  return {start, end - start + 1};
}

void write_part(EditSession& e, Part p) { put_chars(e.s, 1, p.start + 1, e.line, p.length); }

// Blanks with "0" in the last cell.
void zero_integer(EditSession& e, Part p) {
  std::memset(e.line, ' ', static_cast<std::size_t>(p.length));
  e.line[p.length - 1] = '0';
  write_part(e, p);
}

void zero_fraction(EditSession& e, Part p) {
  std::memset(e.line, '0', static_cast<std::size_t>(p.length));
  write_part(e, p);
}

// The integer part's following fraction, zeroed too.
void zero_integer_and_fraction(EditSession& e, Part integer) {
  zero_integer(e, integer);
  int fraction = integer.end() + 2;
  if (is_fraction_part(e.map.at(fraction))) zero_fraction(e, part_at(e.map, fraction));
}

}  // namespace

void land_on_number(const CellMap& map, FieldCursor& cursor) {
  uint8_t m = map_at(map, cursor);
  if (is_integer_part(m)) run_end(map, cursor);
  else if (is_fraction_part(m)) run_start(map, cursor);
}

bool at_fraction_after_integer(const CellMap& map, const FieldCursor& cursor) {
  int cell = cell_index(map, cursor);
  uint8_t m = map.at(cell);
  return is_fraction_part(m) && map.at(cell - 1) != m && is_integer_part(map.at(cell - 2));
}

void enter_digit(EditSession& e, int key) {
  if (key == '.') {
    next_field_cell(e.map, e.cursor);
    return;
  }
  Part p = part_at(e.map, e.c);
  if (e.fresh_number) {
    e.fresh_number = false;
    zero_integer_and_fraction(e, p);
  }
  int n = p.length;
  get_text(e.s, 1, p.start + 1, e.line, n);
  if (n >= 2 && e.line[n - 2] == ' ' && e.line[n - 1] == '0') e.line[n - 1] = ' ';
  if (e.line[0] != ' ') {
    show_message(e.s, "Field full."_dos);
    return;
  }
  std::memmove(e.line, e.line + 1, static_cast<std::size_t>(n - 1));
  e.line[n - 1] = static_cast<char>(key);
  write_part(e, p);
}

void delete_in_integer(EditSession& e) {
  Part p = part_at(e.map, cell_index(e.map, e.cursor));
  int n = p.length;
  get_text(e.s, 1, p.start + 1, e.line, n);
  std::memmove(e.line + 1, e.line, static_cast<std::size_t>(n - 1));
  e.line[0] = ' ';
  if (e.line[n - 1] == ' ') e.line[n - 1] = '0';
  write_part(e, p);
}

void clear_number(EditSession& e) {
  int cell = cell_index(e.map, e.cursor);
  Part p = part_at(e.map, cell);
  if (is_integer_part(e.map.at(cell))) {
    zero_integer_and_fraction(e, p);
    return;
  }
  zero_fraction(e, p);
  if (is_integer_part(e.map.at(p.start - 2))) {
    zero_integer(e, part_at(e.map, p.start - 2));
    prev_field_cell(e.map, e.cursor);
  }
}

char cleared_number_cell(const CellMap& map, int cell) {
  uint8_t m = map.at(cell);
  if (is_fraction_part(m)) return '0';
  if (is_integer_part(m) && map.at(cell + 1) != m) return '0';
  return ' ';
}

void leave_cleared_fraction(EditSession& e) {
  if (!is_fraction_part(map_at(e.map, e.cursor))) return;
  run_start(e.map, e.cursor);
  int start = cell_index(e.map, e.cursor);
  if (is_integer_part(e.map.at(start - 2))) place(e.map, e.cursor, start - 2);
}

}  // namespace screen
