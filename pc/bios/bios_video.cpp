// Video BIOS (interrupt 10h): modes, cursor, scrolling, character output, teletype, border, and
// the shadow-buffer pair FEh/FFh of a multitasking environment.
#include <algorithm>

#include "pc/bios/bios.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

struct ModeInfo {
  uint8_t columns;
  uint16_t page_size;
  uint8_t mode_control;
};

bool text_mode_known(uint8_t mode) { return mode <= 3 || mode == 7; }

ModeInfo mode_info(uint8_t mode) {
  switch (mode) {
    case 0: return {40, 0x0800, 0x2C};
    case 1: return {40, 0x0800, 0x28};
    case 2: return {80, 0x1000, 0x2D};
    case 7: return {80, 0x1000, 0x29};
    default: return {80, 0x1000, 0x29};
  }
}

uint8_t read_bda8(Machine& m, uint16_t off) { return m.mem().read8(bios_data(off)); }
uint16_t read_bda16(Machine& m, uint16_t off) { return m.mem().read16(bios_data(off)); }
void write_bda8(Machine& m, uint16_t off, uint8_t v) { m.mem().write8(bios_data(off), v); }
void write_bda16(Machine& m, uint16_t off, uint16_t v) { m.mem().write16(bios_data(off), v); }

uint8_t current_mode(Machine& m) { return read_bda8(m, bda::kVideoMode); }
uint8_t columns(Machine& m) { return static_cast<uint8_t>(read_bda16(m, bda::kVideoColumns)); }
constexpr int kRows = 25;

uint16_t display_seg(Machine& m) { return current_mode(m) == 7 ? kMonoVideoSeg : kColourVideoSeg; }

FarPtr cell_address(Machine& m, uint8_t page, int row, int col) {
  uint16_t start = static_cast<uint16_t>(page * read_bda16(m, bda::kVideoPageSize));
  return {display_seg(m), static_cast<uint16_t>(start + (row * columns(m) + col) * 2)};
}

struct Cursor {
  int row, col;
};
Cursor get_pos(Machine& m, uint8_t page) {
  uint16_t w = read_bda16(m, static_cast<uint16_t>(bda::kCursorPos + 2 * (page & 7)));
  return {w >> 8, w & 0xFF};
}
void set_pos(Machine& m, uint8_t page, Cursor c) {
  write_bda16(m, static_cast<uint16_t>(bda::kCursorPos + 2 * (page & 7)), static_cast<uint16_t>(c.row << 8 | c.col));
}

void scroll(Machine& m, bool up, uint8_t lines, uint8_t attr, int top, int left, int bottom, int right) {
  int cols = columns(m);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, cols - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  uint8_t page = read_bda8(m, bda::kActivePage);
  if (lines == 0 || lines >= height) lines = static_cast<uint8_t>(height);
  // The page's first cell, from which every cell of the window is counted.
  FarPtr origin = cell_address(m, page, 0, 0);
  auto cell = [&](int row, int c) { return origin.plus(static_cast<uint16_t>((row * cols + c) * 2)); };
  auto copy_row = [&](int to, int from) {
    for (int c = left; c <= right; ++c) m.mem().write16(cell(to, c), m.mem().read16(cell(from, c)));
  };
  auto blank_row = [&](int row) {
    m.mem().fill16(cell(row, left), static_cast<uint16_t>(attr << 8 | ' '), static_cast<std::size_t>(right - left + 1));
  };
  if (up) {
    for (int row = top; row + lines <= bottom; ++row) copy_row(row, row + lines);
    for (int row = bottom - lines + 1; row <= bottom; ++row) blank_row(row);
  } else {
    for (int row = bottom; row - lines >= top; --row) copy_row(row, row - lines);
    for (int row = top; row < top + lines; ++row) blank_row(row);
  }
}

void teletype(Machine& m, uint8_t ch) {
  uint8_t page = read_bda8(m, bda::kActivePage);
  Cursor c = get_pos(m, page);
  int cols = columns(m);
  switch (ch) {
    case 0x07: bios_beep(m); break;
    case 0x08:
      if (c.col > 0) --c.col;
      break;
    case 0x0D: c.col = 0; break;
    case 0x0A: ++c.row; break;
    default:
      m.mem().write8(cell_address(m, page, c.row, c.col), ch);
      if (++c.col >= cols) {
        c.col = 0;
        ++c.row;
      }
  }
  if (c.row >= kRows) {
    // The new bottom line takes the attribute of the cell at the cursor.
    uint8_t attr = m.mem().read8(cell_address(m, page, kRows - 1, c.col).plus(1));
    scroll(m, true, 1, attr, 0, 0, kRows - 1, cols - 1);
    c.row = kRows - 1;
  }
  set_pos(m, page, c);
  m.backend().teletype(m, ch);
}

}  // namespace

void bios_set_video_mode(Machine& m, uint8_t requested) {
  uint8_t mode = requested & 0x7F;
  bool mono = m.config().adapter == Adapter::monochrome;
  if (!text_mode_known(mode) || mono != (mode == 7)) return;  // the adapter cannot show it
  ModeInfo info = mode_info(mode);
  write_bda8(m, bda::kVideoMode, mode);
  write_bda16(m, bda::kVideoColumns, info.columns);
  write_bda16(m, bda::kVideoPageSize, info.page_size);
  write_bda16(m, bda::kVideoPageStart, 0);
  for (int p = 0; p < 8; ++p) write_bda16(m, static_cast<uint16_t>(bda::kCursorPos + 2 * p), 0);
  write_bda16(m, bda::kCursorShape, mono ? 0x0B0C : 0x0607);
  write_bda8(m, bda::kActivePage, 0);
  write_bda16(m, bda::kCrtcPort, mono ? 0x3B4 : 0x3D4);
  write_bda8(m, bda::kModeControl, info.mode_control);
  write_bda8(m, bda::kPalette, mono ? 0x3F : 0x30);
  write_bda8(m, bda::kRowsMinusOne, kRows - 1);
  if (!(requested & 0x80)) {
    uint16_t seg = mono ? kMonoVideoSeg : kColourVideoSeg;
    uint16_t size = mono ? 0x1000 : 0x4000;
    m.mem().fill16({seg, 0}, 0x0720, size / 2);
    if (m.config().multitasking_shadow) m.mem().fill16({kShadowVideoSeg, 0}, 0x0720, size / 2);
  }
  m.backend().video_event(m, VideoEvent::mode_set);
}

void bios_video(Machine& m, Regs& r, FarPtr) {
  switch (r.ah()) {
    case 0x00: /* set mode */ bios_set_video_mode(m, r.al()); break;
    case 0x01: /* set cursor shape */
      write_bda16(m, bda::kCursorShape, r.cx);
      m.backend().video_event(m, VideoEvent::cursor_shape);
      break;
    case 0x02: /* set cursor position */
      set_pos(m, r.bh(), {r.dh(), r.dl()});
      if (r.bh() == read_bda8(m, bda::kActivePage)) m.backend().video_event(m, VideoEvent::cursor_moved);
      break;
    case 0x03: { /* get cursor position and shape */
      Cursor c = get_pos(m, r.bh());
      r.dx = static_cast<uint16_t>(c.row << 8 | c.col);
      r.cx = read_bda16(m, bda::kCursorShape);
      m.neutral_call();
      break;
    }
    case 0x05: /* select page */
      if (r.al() < 8) write_bda8(m, bda::kActivePage, r.al());
      break;
    case 0x06: /* scroll up */
    case 0x07: /* scroll down */
      scroll(m, r.ah() == 0x06, r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
      m.backend().video_event(m, VideoEvent::screen_write);
      break;
    case 0x08: { /* read character and attribute at the cursor */
      Cursor c = get_pos(m, r.bh());
      r.ax = m.mem().read16(cell_address(m, r.bh(), c.row, c.col));
      break;
    }
    case 0x09: /* write character and attribute, CX times */
    case 0x0A: { /* write character only, CX times */
      Cursor c = get_pos(m, r.bh());
      FarPtr p = cell_address(m, r.bh(), c.row, c.col);
      uint16_t limit = static_cast<uint16_t>((kRows * columns(m) - (c.row * columns(m) + c.col)));
      for (uint16_t i = 0; i < std::min(r.cx, limit); ++i) {
        m.mem().write8(p.plus(static_cast<uint16_t>(2 * i)), r.al());
        if (r.ah() == 0x09) m.mem().write8(p.plus(static_cast<uint16_t>(2 * i + 1)), r.bl());
      }
      m.backend().video_event(m, VideoEvent::screen_write);
      break;
    }
    case 0x0B: /* border colour (BH 0) */
      if (r.bh() == 0) {
        write_bda8(m, bda::kPalette, static_cast<uint8_t>((read_bda8(m, bda::kPalette) & 0xE0) | (r.bl() & 0x1F)));
        m.backend().video_event(m, VideoEvent::border);
      }
      break;
    case 0x0E: /* teletype output */ teletype(m, r.al()); break;
    case 0x0F: /* get mode */
      r.set_al(current_mode(m));
      r.set_ah(columns(m));
      r.set_bh(read_bda8(m, bda::kActivePage));
      m.neutral_call();
      break;
    case 0xFE: /* shadow buffer address */
      if (m.config().multitasking_shadow) r.es = kShadowVideoSeg;
      m.backend().video_event(m, VideoEvent::screen_write);
      break;
    case 0xFF: /* copy CX cells of the shadow buffer to the display */
      if (m.config().multitasking_shadow && r.es == kShadowVideoSeg) {
        for (uint16_t i = 0; i < r.cx; ++i) {
          auto off = static_cast<uint16_t>(r.di + 2 * i);
          m.mem().write16({display_seg(m), off}, m.mem().read16({kShadowVideoSeg, off}));
        }
      }
      m.backend().video_event(m, VideoEvent::screen_write);
      break;
    default: break;
  }
}

}  // namespace pc
