// Direct text output and read-back through the screen access descriptor; every change ends with
// the display update of a multitasking environment.
#include "screen/text_output.h"

#include <algorithm>
#include <cstring>

#include "screen/screen_access.h"

namespace screen {

namespace {
uint16_t offset_of(int index) { return static_cast<uint16_t>(index); }
}  // namespace

void fill_window(Screen& s, int top, int left, int bottom, int right, int attribute) {
  ScreenAccess a = screen_info(s);
  right = std::min(right, a.bytes_per_row / 2);
  int width = right - left + 1;
  if (width <= 0 || bottom < top) return;
  auto cell = static_cast<uint16_t>((attribute & 0xFF) << 8 | ' ');
  pc::Memory& mem = s.machine.mem();
  for (int row = top; row <= bottom; ++row) {
    pc::FarPtr p = cell_address(a, row, left);
    for (int i = 0; i < width; ++i) {
      await_retrace(s, a);
      mem.write16(p.plus(offset_of(2 * i)), cell);
    }
  }
  update_display(s, cell_address(a, top, left), static_cast<uint16_t>((bottom - top) * a.bytes_per_row + width * 2));
}

void put_chars(Screen& s, int row, int column, const char* chars, int count) {
  if (count <= 0) return;
  ScreenAccess a = screen_info(s);
  pc::FarPtr first = cell_address(a, row, column);
  pc::Memory& mem = s.machine.mem();
  for (int i = 0; i < count; ++i) {
    await_retrace(s, a);
    mem.write8(first.plus(offset_of(2 * i)), static_cast<uint8_t>(chars[i]));
  }
  update_display(s, first, static_cast<uint16_t>(2 * count - 1));
}

void put_text(Screen& s, int row, int column, const char* text) {
  put_chars(s, row, column, text, static_cast<int>(std::strlen(text)));
}

void put_text_attr(Screen& s, int row, int column, int attribute, const char* text) {
  auto count = static_cast<int>(std::strlen(text));
  if (count == 0) return;
  ScreenAccess a = screen_info(s);
  pc::FarPtr first = cell_address(a, row, column);
  pc::Memory& mem = s.machine.mem();
  for (int i = 0; i < count; ++i) {
    await_retrace(s, a);
    mem.write16(first.plus(offset_of(2 * i)),
                static_cast<uint16_t>((attribute & 0xFF) << 8 | static_cast<uint8_t>(text[i])));
  }
  update_display(s, first, static_cast<uint16_t>(2 * count - 1));
}

void put_char(Screen& s, int row, int column, int ch) {
  ScreenAccess a = screen_info(s);
  pc::FarPtr at = cell_address(a, row, column);
  single_access(s, a, [&] { s.machine.mem().write8(at, static_cast<uint8_t>(ch)); });
  update_display(s, at, 1);
}

void set_attributes(Screen& s, int row, int column, int attribute, int count) {
  if (count <= 0) return;
  ScreenAccess a = screen_info(s);
  pc::FarPtr first = cell_address(a, row, column).plus(1);
  pc::Memory& mem = s.machine.mem();
  for (int i = 0; i < count; ++i) {
    await_retrace(s, a);
    mem.write8(first.plus(offset_of(2 * i)), static_cast<uint8_t>(attribute));
  }
  update_display(s, first, static_cast<uint16_t>(2 * count - 1));
}

void get_text(Screen& s, int row, int column, char* destination, int count) {
  int n = std::max(count, 0);
  if (n > 0) {
    ScreenAccess a = screen_info(s);
    pc::FarPtr first = cell_address(a, row, column);
    const pc::Memory& mem = s.machine.mem();
    for (int i = 0; i < n; ++i) {
      await_retrace(s, a);
      destination[i] = static_cast<char>(mem.read8(first.plus(offset_of(2 * i))));
    }
  }
  destination[n] = 0;
}

void save_cells(Screen& s, int row, int column, uint8_t* destination, int byte_count) {
  int n = std::max(byte_count, 0);
  if (n > 0) {
    ScreenAccess a = screen_info(s);
    pc::FarPtr first = cell_address(a, row, column);
    const pc::Memory& mem = s.machine.mem();
    for (int i = 0; i < n; ++i) {
      await_retrace(s, a);
      destination[i] = mem.read8(first.plus(offset_of(i)));
    }
  }
  destination[n] = 0;
}

void restore_cells(Screen& s, int row, int column, const uint8_t* source, int byte_count) {
  if (byte_count <= 0) return;
  ScreenAccess a = screen_info(s);
  pc::FarPtr first = cell_address(a, row, column);
  pc::Memory& mem = s.machine.mem();
  for (int i = 0; i < byte_count; ++i) {
    await_retrace(s, a);
    mem.write8(first.plus(offset_of(i)), source[i]);
  }
  update_display(s, first, static_cast<uint16_t>(byte_count));
}

}  // namespace screen
