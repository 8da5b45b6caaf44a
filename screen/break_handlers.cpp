// Break and critical-error handlers as native entries in the program's memory.
#include "screen/break_handlers.h"

#include "pc/calls/critical_return.h"
#include "pc/calls/dos_calls.h"
#include "pc/machine/machine.h"

namespace screen {

namespace {

constexpr uint8_t kCtrlBreakVector = 0x1B, kCtrlCVector = 0x23, kCriticalVector = 0x24;
constexpr uint16_t kEntryBytes = 5;  // a native entry record
constexpr uint8_t kNotDiskDevice = 0x80;  // bit of AH at a critical error

// DOS 1 has no function to read a vector: the table is read directly.
pc::FarPtr vector_of(pc::Machine& m, bool dos1, uint8_t n) {
  return dos1 ? m.mem().read_far(pc::vector_slot(n)) : pc::dos_get_vector(m, n);
}

}  // namespace

void install_break_handlers(Screen& s) {
  pc::Machine& m = s.machine;
  bool dos1 = pc::dos_version(m).major < 2;
  m.cli();
  s.saved_ctrl_break = vector_of(m, dos1, kCtrlBreakVector);
  s.saved_ctrl_c = vector_of(m, dos1, kCtrlCVector);
  s.saved_critical = vector_of(m, dos1, kCriticalVector);

  pc::FarPtr code = m.near_alloc(2 * kEntryBytes);
  pc::FarPtr ignore = m.install_entry(code, [](pc::Machine&, pc::Regs&, pc::FarPtr) {});
  pc::FarPtr critical = m.install_entry(code.plus(kEntryBytes), [&s](pc::Machine& mm, pc::Regs& r, pc::FarPtr) {
    uint16_t disk = (r.ah() & kNotDiskDevice) ? 0 : 1;
    s.critical_error_word = static_cast<uint16_t>(disk << 8 | (r.di & 0xFF));
    pc::critical_return_to_program(mm);
  });
  pc::dos_set_vector(m, kCtrlBreakVector, ignore);
  pc::dos_set_vector(m, kCtrlCVector, ignore);
  pc::dos_set_vector(m, kCriticalVector, critical);
  m.sti();
}

void remove_break_handlers(Screen& s) {
  pc::Machine& m = s.machine;
  m.cli();
  pc::dos_set_vector(m, kCriticalVector, s.saved_critical);
  pc::dos_set_vector(m, kCtrlCVector, s.saved_ctrl_c);
  pc::dos_set_vector(m, kCtrlBreakVector, s.saved_ctrl_break);
  m.sti();
}

int take_critical_error(Screen& s) {
  int word = s.critical_error_word;
  s.critical_error_word = 0;
  return word;
}

}  // namespace screen
