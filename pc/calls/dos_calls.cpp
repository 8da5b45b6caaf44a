// Typed calls of the DOS services: registers in, interrupt 21h, registers out.
#include "pc/calls/dos_calls.h"

#include <algorithm>
#include <cstring>

#include "pc/calls/dos_extensions.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

Regs dos(Machine& m, uint8_t fn, Regs r = {}) {
  r.set_ah(fn);
  m.int86(0x21, r);
  return r;
}

DosResult result(const Regs& r) { return {!r.carry(), r.ax}; }

// Copies a zero-terminated string into the transfer area at `offset`; returns its address.
FarPtr stage_string(Machine& m, const char* s, uint16_t offset) {
  std::size_t n = std::strlen(s) + 1;
  if (n > 256) n = 256;  // DOS paths are far shorter; the last byte stays a terminator
  FarPtr p = m.transfer_area().plus(offset);
  m.mem().copy_in(p, s, n);
  m.mem().write8(p.plus(static_cast<uint16_t>(n - 1)), 0);
  return p;
}

DosResult path_call(Machine& m, uint8_t fn, const char* path, Regs r = {}) {
  FarPtr p = stage_string(m, path, 0);
  r.ds = p.seg;
  r.dx = p.off;
  return result(dos(m, fn, r));
}

uint8_t fcb_call(Machine& m, uint8_t fn, FarPtr fcb) {
  Regs r;
  r.ds = fcb.seg;
  r.dx = fcb.off;
  return dos(m, fn, r).al();
}

// Buffers larger than the transfer area are moved in pieces.
constexpr uint16_t kBufferOffset = 0x0200;
constexpr uint16_t kPiece = Machine::kTransferSize - kBufferOffset;

}  // namespace

DosVersion dos_version(Machine& m) {
  Regs r = dos(m, 0x30);
  if (r.al() == 0) return {1, 0};
  return {r.al(), r.ah()};
}

uint8_t dos_get_drive(Machine& m) { return dos(m, 0x19).al(); }

void dos_set_drive(Machine& m, uint8_t drive) {
  Regs r;
  r.set_dl(drive);
  dos(m, 0x0E, r);
}

DosTime dos_get_time(Machine& m) {
  Regs r = dos(m, 0x2C);
  return {r.ch(), r.cl(), r.dh(), r.dl()};
}

DosDate dos_get_date(Machine& m) {
  Regs r = dos(m, 0x2A);
  return {r.cx, r.dh(), r.dl(), r.al()};
}

FarPtr dos_get_vector(Machine& m, uint8_t n) {
  Regs r;
  r.set_al(n);
  r = dos(m, 0x35, r);
  return r.es_bx();
}

void dos_set_vector(Machine& m, uint8_t n, FarPtr p) {
  Regs r;
  r.set_al(n);
  r.ds = p.seg;
  r.dx = p.off;
  dos(m, 0x25, r);
}

DosResult dos_create(Machine& m, const char* path, uint16_t attributes) {
  Regs r;
  r.cx = attributes;
  return path_call(m, 0x3C, path, r);
}

DosResult dos_open(Machine& m, const char* path, uint8_t mode) {
  Regs r;
  r.set_al(mode);
  return path_call(m, 0x3D, path, r);
}

DosResult dos_open_stream(Machine& m, const char* path, uint8_t mode) {
  return dos_open(m, path, static_cast<uint8_t>(mode | kOpenHostStream));
}

DosResult dos_close(Machine& m, uint16_t handle) {
  Regs r;
  r.bx = handle;
  return result(dos(m, 0x3E, r));
}

DosResult dos_commit(Machine& m, uint16_t handle) {
  Regs r;
  r.bx = handle;
  return result(dos(m, 0x68, r));
}

DosResult dos_read(Machine& m, uint16_t handle, void* buffer, uint16_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  const FarPtr p = m.transfer_area().plus(kBufferOffset);
  uint16_t total = 0;
  while (total < count) {
    auto ask = static_cast<uint16_t>(std::min<int>(count - total, kPiece));
    Regs r;
    r.set_ah(0x3F);
    r.bx = handle;
    r.cx = ask;
    r.ds = p.seg;
    r.dx = p.off;
    m.int86(0x21, r);
    if (r.carry()) return {false, r.ax};
    m.mem().copy_out(out + total, p, r.ax);
    total = static_cast<uint16_t>(total + r.ax);
    if (r.ax < ask) break;
  }
  return {true, total};
}

DosResult dos_write(Machine& m, uint16_t handle, const void* data, uint16_t count) {
  const auto* in = static_cast<const uint8_t*>(data);
  const FarPtr p = m.transfer_area().plus(kBufferOffset);
  uint16_t total = 0;
  do {
    auto give = static_cast<uint16_t>(std::min<int>(count - total, kPiece));
    m.mem().copy_in(p, in + total, give);
    Regs r;
    r.set_ah(0x40);
    r.bx = handle;
    r.cx = give;
    r.ds = p.seg;
    r.dx = p.off;
    m.int86(0x21, r);
    if (r.carry()) return {false, r.ax};
    total = static_cast<uint16_t>(total + r.ax);
    if (r.ax < give) break;
  } while (total < count);
  return {true, total};
}

DosSeek dos_seek(Machine& m, uint16_t handle, int32_t offset, uint8_t origin) {
  Regs r;
  r.set_al(origin);
  r.bx = handle;
  r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
  r.dx = static_cast<uint16_t>(offset);
  r = dos(m, 0x42, r);
  if (r.carry()) return {false, 0, r.ax};
  return {true, uint32_t{r.dx} << 16 | r.ax, 0};
}

DosSeekWide dos_seek_wide(Machine& m, uint16_t handle, int64_t offset, uint8_t origin) {
  auto bits = static_cast<uint64_t>(offset);
  Regs r;
  r.set_al(static_cast<uint8_t>(origin | kSeekWide));
  r.bx = handle;
  r.si = static_cast<uint16_t>(bits >> 48);
  r.di = static_cast<uint16_t>(bits >> 32);
  r.cx = static_cast<uint16_t>(bits >> 16);
  r.dx = static_cast<uint16_t>(bits);
  r = dos(m, 0x42, r);
  if (r.carry()) return {false, 0, r.ax};
  return {true, uint64_t{r.si} << 48 | uint64_t{r.di} << 32 | uint64_t{r.dx} << 16 | r.ax, 0};
}

DosResult dos_delete(Machine& m, const char* path) { return path_call(m, 0x41, path); }

namespace {
DosResult rename_call(Machine& m, const char* from, const char* to, uint8_t al) {
  FarPtr target = stage_string(m, to, 0x100);
  Regs r;
  r.set_al(al);
  r.es = target.seg;
  r.di = target.off;
  return path_call(m, 0x56, from, r);
}
}  // namespace

DosResult dos_rename(Machine& m, const char* from, const char* to) { return rename_call(m, from, to, 0); }

DosResult dos_rename_replacing(Machine& m, const char* from, const char* to, const char* like) {
  if (!like) return rename_call(m, from, to, kRenameReplacing);
  FarPtr model = stage_string(m, like, 0x200);  // in the segment DS gets
  FarPtr target = stage_string(m, to, 0x100);
  Regs r;
  r.set_al(kRenameReplacingLike);
  r.es = target.seg;
  r.di = target.off;
  r.si = model.off;
  return path_call(m, 0x56, from, r);
}

DosResult dos_link(Machine& m, const char* from, const char* to) { return rename_call(m, from, to, kRenameLinking); }

DosResult dos_create_new(Machine& m, const char* path, uint16_t attributes) {
  Regs r;
  r.cx = attributes;
  return path_call(m, 0x5B, path, r);
}

DosResult dos_duplicate(Machine& m, uint16_t handle) {
  Regs r;
  r.bx = handle;
  return result(dos(m, 0x45, r));
}

DosResult dos_force_duplicate(Machine& m, uint16_t handle, uint16_t onto) {
  Regs r;
  r.bx = handle;
  r.cx = onto;
  return result(dos(m, 0x46, r));
}

DosResult dos_device_info(Machine& m, uint16_t handle) {
  Regs r;
  r.set_al(0x00);
  r.bx = handle;
  r = dos(m, 0x44, r);
  return {!r.carry(), r.carry() ? r.ax : r.dx};
}

DosFileTime dos_get_file_time(Machine& m, uint16_t handle) {
  Regs r;
  r.set_al(0x00);
  r.bx = handle;
  r = dos(m, 0x57, r);
  return {!r.carry(), r.cx, r.dx, r.carry() ? r.ax : uint16_t{0}};
}

DosResult dos_set_file_time(Machine& m, uint16_t handle, uint16_t time, uint16_t date) {
  Regs r;
  r.set_al(0x01);
  r.bx = handle;
  r.cx = time;
  r.dx = date;
  return result(dos(m, 0x57, r));
}

DosFreeSpace dos_free_space(Machine& m, uint8_t drive) {
  Regs r;
  r.set_dl(drive);
  r = dos(m, 0x36, r);
  return {r.ax, r.bx, r.cx, r.dx};
}

DosResult dos_make_directory(Machine& m, const char* path) { return path_call(m, 0x39, path); }

DosResult dos_remove_directory(Machine& m, const char* path) { return path_call(m, 0x3A, path); }

DosResult dos_change_directory(Machine& m, const char* path) { return path_call(m, 0x3B, path); }

DosResult dos_current_directory(Machine& m, uint8_t drive, char (&out)[64]) {
  FarPtr p = m.transfer_area().plus(kBufferOffset);
  Regs r;
  r.set_dl(drive);
  r.ds = p.seg;
  r.si = p.off;
  r = dos(m, 0x47, r);
  out[0] = 0;
  if (!r.carry()) {
    m.mem().copy_out(out, p, sizeof out);
    out[sizeof out - 1] = 0;
  }
  return result(r);
}

DosResult dos_get_attributes(Machine& m, const char* path) {
  Regs r;
  r.set_al(0x00);
  return path_call(m, 0x43, path, r);  // AX holds the attributes too
}

DosResult dos_set_attributes(Machine& m, const char* path, uint16_t attributes) {
  Regs r;
  r.set_al(0x01);
  r.cx = attributes;
  return path_call(m, 0x43, path, r);
}

DosResult dos_find_first(Machine& m, const char* pattern, uint16_t attributes) {
  Regs r;
  r.cx = attributes;
  return path_call(m, 0x4E, pattern, r);
}

DosResult dos_find_next(Machine& m) { return result(dos(m, 0x4F)); }

void dos_put_char(Machine& m, uint8_t ch) {
  Regs r;
  r.set_dl(ch);
  dos(m, 0x02, r);
}

void dos_print_char(Machine& m, uint8_t ch) {
  Regs r;
  r.set_dl(ch);
  dos(m, 0x05, r);
}

void dos_direct_output(Machine& m, uint8_t ch) {
  Regs r;
  r.set_dl(ch);
  dos(m, 0x06, r);
}

bool dos_direct_input(Machine& m, uint8_t* ch) {
  Regs r;
  r.set_dl(0xFF);
  r = dos(m, 0x06, r);
  if (r.zero()) return false;
  *ch = r.al();
  return true;
}

uint8_t dos_read_key_raw(Machine& m) { return dos(m, 0x07).al(); }

uint8_t dos_read_key(Machine& m) { return dos(m, 0x08).al(); }

void dos_print_string(Machine& m, const char* text) {
  const char* end = std::strchr(text, '$');
  std::size_t n = end ? static_cast<std::size_t>(end - text) + 1 : std::strlen(text);
  if (n > kPiece) n = kPiece;
  FarPtr p = m.transfer_area().plus(kBufferOffset);
  m.mem().copy_in(p, text, n);
  if (!end) m.mem().write8(p.plus(static_cast<uint16_t>(n)), '$');
  Regs r;
  r.ds = p.seg;
  r.dx = p.off;
  dos(m, 0x09, r);
}

bool dos_key_waiting(Machine& m) { return dos(m, 0x0B).al() == 0xFF; }

void dos_set_dta(Machine& m, FarPtr dta) {
  Regs r;
  r.ds = dta.seg;
  r.dx = dta.off;
  dos(m, 0x1A, r);
}

uint8_t dos_fcb_open(Machine& m, FarPtr fcb) { return fcb_call(m, 0x0F, fcb); }

uint8_t dos_fcb_close(Machine& m, FarPtr fcb) { return fcb_call(m, 0x10, fcb); }

FcbRead dos_fcb_random_block_read(Machine& m, FarPtr fcb, uint16_t records) {
  Regs r;
  r.ds = fcb.seg;
  r.dx = fcb.off;
  r.cx = records;
  r = dos(m, 0x27, r);
  return {r.al(), r.cx};
}

FcbRead dos_fcb_random_block_write(Machine& m, FarPtr fcb, uint16_t records) {
  Regs r;
  r.ds = fcb.seg;
  r.dx = fcb.off;
  r.cx = records;
  r = dos(m, 0x28, r);
  return {r.al(), r.cx};
}

uint8_t dos_fcb_create(Machine& m, FarPtr fcb) { return fcb_call(m, 0x16, fcb); }
uint8_t dos_fcb_sequential_read(Machine& m, FarPtr fcb) { return fcb_call(m, 0x14, fcb); }
uint8_t dos_fcb_sequential_write(Machine& m, FarPtr fcb) { return fcb_call(m, 0x15, fcb); }
uint8_t dos_fcb_random_read(Machine& m, FarPtr fcb) { return fcb_call(m, 0x21, fcb); }
uint8_t dos_fcb_random_write(Machine& m, FarPtr fcb) { return fcb_call(m, 0x22, fcb); }
uint8_t dos_fcb_file_size(Machine& m, FarPtr fcb) { return fcb_call(m, 0x23, fcb); }
void dos_fcb_set_random_record(Machine& m, FarPtr fcb) { fcb_call(m, 0x24, fcb); }

DosParse dos_parse_file_name(Machine& m, FarPtr text, FarPtr fcb, uint8_t flags) {
  Regs r;
  r.set_al(flags);
  r.ds = text.seg;
  r.si = text.off;
  r.es = fcb.seg;
  r.di = fcb.off;
  r = dos(m, 0x29, r);
  return {r.al(), {r.ds, r.si}};
}

void dos_exit(Machine& m, uint8_t code) {
  Regs r;
  if (dos_version(m).major >= 2) {
    r.set_al(code);
    dos(m, 0x4C, r);
  } else {
    m.int86(0x20, r);
  }
  throw ProgramEnd{code};  // not reached: both end the program
}

void dos_keep_resident(Machine& m, uint16_t paragraphs, uint8_t code) {
  Regs r;
  if (dos_version(m).major >= 2) {
    r.set_al(code);
    r.dx = paragraphs;
    dos(m, 0x31, r);
  } else {
    r.dx = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{paragraphs} * 16, 0xFFFF));
    m.int86(0x27, r);
  }
  throw ProgramEnd{code, ExitType::resident, paragraphs};  // not reached: both end the program
}

}  // namespace pc
