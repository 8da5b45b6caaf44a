// DOS console I/O: character and string output, input with and without echo, direct console,
// buffered line input, key check, printer output; Ctrl-C and Ctrl-Break checking.
#include <vector>

#include "pc/machine/address_map.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_functions.h"
#include "pc/dos/installed_dos.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

bool key_in_buffer(Machine& m) {
  return m.mem().read16(bios_data(bda::kKbdHead)) != m.mem().read16(bios_data(bda::kKbdTail));
}

// One character from the keyboard through interrupt 16h; extended keys come as 0, then the scan.
uint8_t read_char(Machine& m, bool break_check) {
  DosState& d = dos_state(m);
  for (;;) {
    if (d.has_pending_scan) {
      d.has_pending_scan = false;
      return d.pending_scan;
    }
    if (break_check) check_break(m);
    Regs r;
    r.set_ah(0x00);
    m.int86(0x16, r);
    if (break_check && (r.al() == 0x03 || (r.ax == 0x0000 && d.break_pending))) {
      // Ctrl-C, or the word Ctrl-Break left: DOS echoes it and raises interrupt 23h; when the
      // handler returns, the read goes on.
      d.break_pending = false;
      raise_break(m);
      continue;
    }
    // An extended key comes as 0, then its scan code; a null word (0, 0) reads as two zeros.
    if (r.al() == 0) {
      d.pending_scan = r.ah();
      d.has_pending_scan = true;
    }
    return r.al();
  }
}

void put_char(Machine& m, uint8_t ch) { console_write(m, 1, &ch, 1); }

bool key_waiting(Machine& m) {
  if (dos_state(m).has_pending_scan) return true;
  Regs r;
  r.set_ah(0x01);
  m.int86(0x16, r);
  return !r.zero();
}

void buffered_input(Machine& m, FarPtr buf) {
  uint8_t max = m.mem().read8(buf);
  if (max == 0) return;
  std::vector<uint8_t> line;
  for (;;) {
    uint8_t ch = read_char(m, true);
    if (ch == 0) {
      read_char(m, false);  // drop the scan code of an extended key
      continue;
    }
    if (ch == '\r') break;
    if (ch == '\b') {
      if (!line.empty()) {
        line.pop_back();
        console_write(m, 1, reinterpret_cast<const uint8_t*>("\b \b"), 3);
      }
      continue;
    }
    if (line.size() + 1 >= max) {
      put_char(m, 0x07);
      continue;
    }
    line.push_back(ch);
    put_char(m, ch);
  }
  put_char(m, '\r');
  m.mem().write8(buf.plus(1), static_cast<uint8_t>(line.size()));
  m.mem().copy_in(buf.plus(2), line.data(), line.size());
  m.mem().write8(buf.plus(static_cast<uint16_t>(2 + line.size())), '\r');
}

}  // namespace

bool printer_output(Machine& m, int printer, uint8_t ch, uint8_t* failed_code) {
  // A character device (bit 7) failing a write (bit 0), where every answer is allowed; the first
  // printer is the one function 05h writes to, PRN.
  constexpr uint8_t kPrinterWrite = 0x80 | 0x38 | 0x01;
  static constexpr const char* kNames[] = {"PRN", "LPT2", "LPT3"};
  for (;;) {
    Regs r;
    r.set_ah(0x00);
    r.set_al(ch);
    r.dx = static_cast<uint16_t>(printer);
    m.int86(0x17, r);
    uint8_t status = r.ah();
    if (!(status & 0x29)) return true;  // no time-out, I/O error or paper out
    uint8_t code = (status & 0x20) ? 0x09 : 0x0A;  // out of paper, else write fault
    CriticalAction a = critical_error(m, kPrinterWrite, 0, code, kNames[printer]);
    if (a == CriticalAction::retry) continue;
    if (a == CriticalAction::ignore) return true;
    if (failed_code) *failed_code = code;
    return false;
  }
}

void raise_break(Machine& m) {
  console_write(m, 1, reinterpret_cast<const uint8_t*>("^C\r\n"), 4);
  Regs r;
  m.int86(0x23, r);
}

void check_break(Machine& m) {
  DosState& d = dos_state(m);
  FarPtr head_at = bios_data(bda::kKbdHead);
  uint16_t head = m.mem().read16(head_at);
  uint16_t key = key_in_buffer(m) ? m.mem().read16(bios_data(head)) : 0xFFFF;
  // A Ctrl-C waiting, or the word that Ctrl-Break left behind, is taken out of the buffer.
  bool take = (key & 0xFF) == 0x03 || (key == 0x0000 && d.break_pending);
  if (!take && !d.break_pending) return;
  if (take) {
    uint16_t next = static_cast<uint16_t>(head + 2);
    if (next >= m.mem().read16(bios_data(bda::kKbdBufferLimit))) next = m.mem().read16(bios_data(bda::kKbdBufferStart));
    m.mem().write16(head_at, next);
  }
  d.break_pending = false;
  raise_break(m);
}

void dos_ctrl_break(Machine& m, Regs&, FarPtr) { dos_state(m).break_pending = true; }

void console_write(Machine& m, int handle, const uint8_t* data, std::size_t n) {
  if (handle > 2 || (handle >= 0 && !dos_state(m).std_console[handle])) {
    m.backend().std_stream_write(handle, data, n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (data[i] == '\t') {
      Regs c;
      c.set_ah(0x03);
      m.int86(0x10, c);
      int spaces = 8 - c.dl() % 8;
      for (int s = 0; s < spaces; ++s) {
        Regs r;
        r.set_al(' ');
        m.int86(0x29, r);
      }
      continue;
    }
    Regs r;
    r.set_al(data[i]);
    m.int86(0x29, r);
  }
}

std::size_t console_read_line(Machine& m, uint8_t* out, std::size_t max) {
  FarPtr buf = m.transfer_area();
  m.mem().write8(buf, 128);
  buffered_input(m, buf);
  put_char(m, '\n');
  std::size_t n = m.mem().read8(buf.plus(1));
  std::vector<uint8_t> line(n + 2);
  m.mem().copy_out(line.data(), buf.plus(2), n);
  line[n] = '\r';
  line[n + 1] = '\n';
  std::size_t take = std::min(max, line.size());
  std::copy(line.begin(), line.begin() + static_cast<long>(take), out);
  return take;
}

void dos_fast_console(Machine& m, Regs& r, FarPtr) {
  Regs t;
  t.set_ah(0x0E);
  t.set_al(r.al());
  t.bx = 0;
  m.int86(0x10, t);
}

namespace int21 {

void input_with_echo(Machine& m, Regs& r) {
  uint8_t ch = read_char(m, true);
  if (ch) put_char(m, ch);
  r.set_al(ch);
}

void output_character(Machine& m, Regs& r) {
  check_break(m);
  put_char(m, r.dl());
}

void printer_character(Machine& m, Regs& r) {
  check_break(m);
  printer_output(m, 0, r.dl());
}

// DL = FFh: a key if one is waiting (zero flag clear), else AL = 0 and the zero flag set;
// any other DL is written.
void direct_console(Machine& m, Regs& r) {
  if (r.dl() != 0xFF) {
    put_char(m, r.dl());
  } else if (key_waiting(m)) {
    r.set_al(read_char(m, false));
    r.set_zero(false);
  } else {
    r.set_al(0);
    r.set_zero(true);
  }
}

void direct_input(Machine& m, Regs& r) { r.set_al(read_char(m, false)); }

void input_without_echo(Machine& m, Regs& r) { r.set_al(read_char(m, true)); }

void output_text(Machine& m, Regs& r) {
  check_break(m);
  std::vector<uint8_t> text;
  FarPtr p = r.ds_dx();
  for (uint16_t i = 0; i < 0xFFFF; ++i) {
    uint8_t ch = m.mem().read8(p.plus(i));
    if (ch == '$') break;
    text.push_back(ch);
  }
  console_write(m, 1, text.data(), text.size());
  r.set_al('$');
}

void input_line(Machine& m, Regs& r) { buffered_input(m, r.ds_dx()); }

void input_status(Machine& m, Regs& r) {
  check_break(m);
  r.set_al(key_waiting(m) ? 0xFF : 0x00);
}

// The key buffer emptied, then the input function AL names (01h, 06h, 07h, 08h or 0Ah), which
// answers as if called itself (AH becomes its number); any other AL: only the flush.
void flush_then_input(Machine& m, Regs& r) {
  m.mem().write16(bios_data(bda::kKbdHead), m.mem().read16(bios_data(bda::kKbdTail)));
  dos_state(m).has_pending_scan = false;
  const uint8_t fn = r.al();
  void (*input)(Machine&, Regs&) = fn == 0x01   ? input_with_echo
                                   : fn == 0x06 ? direct_console
                                   : fn == 0x07 ? direct_input
                                   : fn == 0x08 ? input_without_echo
                                   : fn == 0x0A ? input_line
                                                : nullptr;
  if (!input) return;
  r.set_ah(fn);
  input(m, r);
}

}  // namespace int21

}  // namespace pc
