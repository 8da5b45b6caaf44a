// Typed calls of the BIOS services: registers in, interrupt, registers out.
#include "pc/calls/bios_calls.h"

#include "pc/machine/machine.h"

namespace pc {

namespace {
Regs video(Machine& m, uint8_t fn, Regs r = {}) {
  r.set_ah(fn);
  m.int86(0x10, r);
  return r;
}
}  // namespace

void video_set_mode(Machine& m, uint8_t mode) {
  Regs r;
  r.set_al(mode);
  video(m, 0x00, r);
}

void video_set_cursor_shape(Machine& m, uint16_t shape) {
  Regs r;
  r.cx = shape;
  video(m, 0x01, r);
}

void video_set_cursor(Machine& m, uint8_t row, uint8_t column, uint8_t page) {
  Regs r;
  r.set_bh(page);
  r.set_dh(row);
  r.set_dl(column);
  video(m, 0x02, r);
}

CursorInfo video_get_cursor(Machine& m, uint8_t page) {
  Regs r;
  r.set_bh(page);
  r = video(m, 0x03, r);
  return {r.dh(), r.dl(), r.cx};
}

void video_scroll(Machine& m, bool up, uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) {
  Regs r;
  r.set_al(lines);
  r.set_bh(attribute);
  r.set_ch(top);
  r.set_cl(left);
  r.set_dh(bottom);
  r.set_dl(right);
  video(m, up ? 0x06 : 0x07, r);
}

uint16_t video_read_cell(Machine& m, uint8_t page) {
  Regs r;
  r.set_bh(page);
  return video(m, 0x08, r).ax;
}

void video_write_char_attr(Machine& m, uint8_t ch, uint8_t attribute, uint16_t count, uint8_t page) {
  Regs r;
  r.set_al(ch);
  r.set_bl(attribute);
  r.set_bh(page);
  r.cx = count;
  video(m, 0x09, r);
}

void video_write_char(Machine& m, uint8_t ch, uint16_t count, uint8_t page) {
  Regs r;
  r.set_al(ch);
  r.set_bh(page);
  r.cx = count;
  video(m, 0x0A, r);
}

void video_set_border(Machine& m, uint8_t colour) {
  Regs r;
  r.set_bh(0);
  r.set_bl(colour);
  video(m, 0x0B, r);
}

void video_teletype(Machine& m, uint8_t ch) {
  Regs r;
  r.set_al(ch);
  video(m, 0x0E, r);
}

VideoModeInfo video_get_mode(Machine& m) {
  Regs r = video(m, 0x0F);
  return {r.al(), r.ah(), r.bh()};
}

FarPtr video_shadow_buffer(Machine& m, FarPtr hardware) {
  Regs r;
  r.es = hardware.seg;
  r.di = hardware.off;
  r = video(m, 0xFE, r);
  return r.es_di();
}

void video_update_shadow(Machine& m, FarPtr first, uint16_t cells) {
  Regs r;
  r.es = first.seg;
  r.di = first.off;
  r.cx = cells;
  video(m, 0xFF, r);
}

uint16_t kbd_read(Machine& m) {
  Regs r;
  r.set_ah(0x00);
  m.int86(0x16, r);
  return r.ax;
}

bool kbd_check(Machine& m, uint16_t* key) {
  Regs r;
  r.set_ah(0x01);
  m.int86(0x16, r);
  if (r.zero()) return false;
  if (key) *key = r.ax;
  return true;
}

uint8_t kbd_shift_flags(Machine& m) {
  Regs r;
  r.set_ah(0x02);
  m.int86(0x16, r);
  return r.al();
}

bool kbd_store(Machine& m, uint16_t key) {
  Regs r;
  r.set_ah(0x05);
  r.cx = key;
  m.int86(0x16, r);
  return r.al() == 0;
}

namespace {
uint8_t printer_call(Machine& m, uint8_t fn, uint16_t printer, uint8_t ch) {
  Regs r;
  r.set_ah(fn);
  r.set_al(ch);
  r.dx = printer;
  m.int86(0x17, r);
  return r.ah();
}
}  // namespace

uint8_t printer_print(Machine& m, uint16_t printer, uint8_t ch) { return printer_call(m, 0x00, printer, ch); }
uint8_t printer_init(Machine& m, uint16_t printer) { return printer_call(m, 0x01, printer, 0); }
uint8_t printer_status(Machine& m, uint16_t printer) { return printer_call(m, 0x02, printer, 0); }

uint16_t bios_equipment_word(Machine& m) {
  Regs r;
  m.int86(0x11, r);
  return r.ax;
}

void bios_wait(Machine& m, uint32_t microseconds) {
  Regs r;
  r.set_ah(0x86);
  r.cx = static_cast<uint16_t>(microseconds >> 16);
  r.dx = static_cast<uint16_t>(microseconds);
  m.int86(0x15, r);
}

uint32_t bios_ticks(Machine& m) {
  Regs r;
  r.set_ah(0x00);
  m.int86(0x1A, r);
  return uint32_t{r.cx} << 16 | r.dx;
}

}  // namespace pc
