// The form editor's editing keys and character entry.
#include <cstring>

#include "pc/machine/cp437.h"
#include "screen/edit_keys.h"
#include "screen/message_line.h"
#include "screen/number_fields.h"
#include "screen/text_output.h"

namespace screen {

namespace {

using namespace pc::literals;

constexpr uint8_t kInsertMode = 0x80;  // bit of indicator_flags

void refuse(EditSession& e) { show_message(e.s, e.s.protected_message); }

bool refuses_editing(uint8_t m) { return m == 0 || is_protected(m); }

// The directory editor keeps the text in a variable; the configurator uses it as it stands.
// (Overloads rather than a template: clang gives a literal of a template no storage.)
[[maybe_unused]] const char* no_room_text(const TeleditParts& parts) { return parts.no_room_message; }
[[maybe_unused]] const char* no_room_text(const DkcfgParts&) { return "No room for insert."_dos; }

void blank_cells(EditSession& e, int row, int column, int count) {
  std::memset(e.line, ' ', static_cast<std::size_t>(count));
  put_chars(e.s, row, column, e.line, count);
}

}  // namespace

void delete_here(EditSession& e) {
  uint8_t m = map_at(e.map, e.cursor);
  if (refuses_editing(m)) return refuse(e);
  if constexpr (kDkcfgBuild) {
    if (is_integer_part(m)) return delete_in_integer(e);
  }
  int n = run_length(e.map, e.cursor);
  get_text(e.s, e.cursor.row, e.cursor.column, e.line, n);
  std::memmove(e.line, e.line + 1, static_cast<std::size_t>(n - 1));
  e.line[n - 1] = is_fraction_part(m) ? '0' : ' ';
  put_chars(e.s, e.cursor.row, e.cursor.column, e.line, n);
}

void delete_left(EditSession& e) {
  uint8_t m = e.m();
  if (refuses_editing(m)) return refuse(e);
  bool moves = e.c > 0 && e.map.at(e.c - 1) != 0;
  if constexpr (kDkcfgBuild) moves = moves && !is_integer_part(m);
  if (moves) place(e.map, e.cursor, e.c - 1);
  delete_here(e);
}

void clear_to_field_end(EditSession& e) {
  uint8_t m = e.m();
  if (refuses_editing(m)) return refuse(e);
  if constexpr (kDkcfgBuild) {
    if (is_number_part(m)) return clear_number(e);
  }
  blank_cells(e, e.cursor.row, e.cursor.column, run_length(e.map, e.cursor));
}

void clear_all_fields(EditSession& e) {
  if (e.m() == 0) return refuse(e);
  int cells = e.map.cells();
  get_text(e.s, 1, 1, e.line, cells);
  for (int cell = 0; cell < cells; ++cell) {
    uint8_t m = e.map.at(cell);
    if (m == 0 || is_protected(m)) continue;
    e.line[cell] = ' ';
    if constexpr (kDkcfgBuild) e.line[cell] = cleared_number_cell(e.map, cell);
  }
  put_chars(e.s, 1, 1, e.line, cells);
  if constexpr (kDkcfgBuild) leave_cleared_fraction(e);
}

void enter_character(EditSession& e, int key) {
  uint8_t m = e.m();
  if (m == 0) return refuse(e);
  auto k = static_cast<int16_t>(key);
  const char* message = nullptr;
  if (!e.s.validate_key(&k, type_code(m), &message)) {
    show_message(e.s, message);
    return;
  }
  if constexpr (kDkcfgBuild) {
    if (is_integer_part(m)) return enter_digit(e, k);
  }
  int row = e.cursor.row, column = e.cursor.column;
  if (e.s.indicator_flags & kInsertMode) {
    // The field moves one cell right when its last cell is blank.
    int n = run_length(e.map, e.cursor);
    get_text(e.s, row, column, e.line + 1, n);
    if (e.line[n] != ' ') {
      show_message(e.s, no_room_text(static_cast<const BuildParts&>(e.s)));
      return;
    }
    e.line[0] = static_cast<char>(k);
    put_chars(e.s, row, column, e.line, n);
  } else {
    put_char(e.s, row, column, k);
    if constexpr (!kDkcfgBuild) {
      // Typing over the first character of a field replaces the whole entry.
      int n = run_length(e.map, e.cursor);
      if ((e.c == 0 || e.map.at(e.c - 1) == 0) && n > 1) blank_cells(e, row, column + 1, n - 1);
    }
  }
  advance_after_entry(e.s, e.map, e.cursor);
}

}  // namespace screen
