// DOS's dispatcher and the functions that concern the machine (version, vectors, time, date);
// console, process, memory and file functions live beside it.
#include "pc/dos/dos.h"

#include <ctime>

#include "pc/dos/files/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "pc/dos/dos_process.h"
#include "pc/dos/installed_dos.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {

// Time of day from the BIOS tick count, as DOS derives it.
void time_from_ticks(uint32_t ticks, Regs& r) {
  uint64_t cs = uint64_t{ticks} * 65536ull * 100ull / kPitHz;  // hundredths since midnight
  r.set_ch(static_cast<uint8_t>(cs / 360000));
  r.set_cl(static_cast<uint8_t>(cs / 6000 % 60));
  r.set_dh(static_cast<uint8_t>(cs / 100 % 60));
  r.set_dl(static_cast<uint8_t>(cs % 100));
}

void get_date(Machine& m, Regs& r) {
  DosState& d = dos_state(m);
  std::tm t{};
  t.tm_year = d.year - 1900;
  t.tm_mon = d.month - 1;
  uint64_t ticks = m.config().start_ticks + us_to_ticks(m.uptime_us());
  t.tm_mday = d.day + static_cast<int>(ticks / kTicksPerDay);
  t.tm_hour = 12;
  std::mktime(&t);
  r.cx = static_cast<uint16_t>(t.tm_year + 1900);
  r.set_dh(static_cast<uint8_t>(t.tm_mon + 1));
  r.set_dl(static_cast<uint8_t>(t.tm_mday));
  r.set_al(static_cast<uint8_t>(t.tm_wday));
}

}  // namespace

void dos_service(Machine& m, Regs& r, FarPtr) {
  DosState& d = dos_state(m);
  const Regs at_call = r;  // what the program passed, given back when a critical error returns to it
  d.critical_unwind = false;
  if (d.break_checking && r.ah() > 0x0C) check_break(m);
  // Each group answers its own function numbers, none shared, so the order only decides how soon
  // a call meets its group: the file calls, which programs make most, are tried first.
  if (dos_files(m).service(r) || console_service(m, r) || process_service(m, r) || memory_service(m, r)) {
    // handled
  } else {
    switch (r.ah()) {
      case 0x1A: /* set transfer address */ d.dta = r.ds_dx(); break;
      case 0x2F: /* get transfer address */
        r.es = d.dta.seg;
        r.bx = d.dta.off;
        break;
      case 0x25: /* set vector */ m.set_vector(r.al(), r.ds_dx()); break;
      case 0x35: { /* get vector */
        FarPtr v = m.vector(r.al());
        r.es = v.seg;
        r.bx = v.off;
        break;
      }
      case 0x2A: /* get date */ get_date(m, r); break;
      case 0x2C: { /* get time */
        m.time_read();
        uint32_t ticks = m.mem().read32(bios_data(bda::kTimerTicks));
        if (ticks == d.last_time_read) {
          m.poll_found_nothing();
          ticks = m.mem().read32(bios_data(bda::kTimerTicks));
        }
        d.last_time_read = ticks;
        time_from_ticks(ticks, r);
        break;
      }
      case 0x30: /* version */
        if (d.major < 2) {
          r.set_al(0);
        } else {
          r.set_al(d.major);
          r.set_ah(d.minor);
        }
        r.bx = 0;
        r.cx = 0;
        break;
      case 0x33: /* Ctrl-Break checking */
        if (r.al() == 0) r.set_dl(d.break_checking ? 1 : 0);
        else if (r.al() == 1) d.break_checking = r.dl() != 0;
        break;
      default:
        if (d.major >= 2) {
          r.ax = 0x0001;  // invalid function
          r.set_carry(true);
        } else {
          r.set_al(0);
        }
    }
  }
  if (d.critical_unwind) {
    d.critical_unwind = false;
    r = at_call;
    r.set_al(0xFF);
    r.set_carry(true);
  }
}

void dos_terminate(Machine& m, Regs&, FarPtr) { end_process(m, 0); }

void dos_break_exit(Machine& m, Regs&, FarPtr) { end_process(m, 0, ExitType::ctrl_break); }

void dos_critical_default(Machine&, Regs& r, FarPtr) { r.set_al(static_cast<uint8_t>(CriticalAction::fail)); }

CriticalAction critical_error(Machine& m, uint8_t info, uint8_t drive, uint8_t code) {
  DosState& d = dos_state(m);
  if (d.in_critical) return CriticalAction::fail;
  Regs r;
  r.set_ah(info);
  r.set_al(drive);
  r.di = code;
  d.in_critical = true;
  m.int86(0x24, r);
  d.in_critical = false;
  if (d.critical_unwind) return CriticalAction::unwind;
  auto action = static_cast<CriticalAction>(r.al() & 3);
  if (action == CriticalAction::abort) end_process(m, 0, ExitType::critical);
  return action;
}

void critical_return_to_program(Machine& m) { dos_state(m).critical_unwind = true; }

}  // namespace pc
