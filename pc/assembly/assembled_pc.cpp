// Powering on the PC: the BIOS's routines at their vectors and its data, then DOS's routines,
// its state and its memory, then the area a program's data goes to until one runs.
#include "pc/assembly/assembled_pc.h"

#include <algorithm>

#include "pc/bios/bios.h"
#include "pc/dos/dos.h"
#include "pc/dos/dos_memory.h"
#include "pc/dos/dos_process.h"
#include "pc/dos/installed_dos.h"

namespace pc {

namespace {

struct Service {
  uint8_t vector;
  void (*routine)(Machine&, Regs&, FarPtr);
};

// Where the BIOS and DOS put their entries: one 8-byte slot per vector.
constexpr FarPtr bios_slot(uint8_t n) { return {kBiosRomSeg, static_cast<uint16_t>(0xE000 + n * 8)}; }
constexpr FarPtr dos_slot(uint8_t n) { return {kDosSeg, static_cast<uint16_t>(0x0400 + n * 8)}; }

void install_bios(Machine& m) {
  // Every vector starts at an entry that returns at once, so chaining always has a target.
  FarPtr iret = m.install_entry({kBiosRomSeg, 0xDF00}, [](Machine&, Regs&, FarPtr) {});
  for (int n = 0; n < 256; ++n) m.set_vector(static_cast<uint8_t>(n), iret);
  static constexpr Service kServices[] = {
      {0x08, bios_timer_tick}, {0x09, bios_keyboard_irq}, {0x10, bios_video},
      {0x11, bios_equipment},  {0x12, bios_memory_size},  {0x15, bios_system},
      {0x16, bios_keyboard},   {0x17, bios_printer},      {0x1A, bios_time_of_day},
  };
  for (const auto& s : kServices) m.set_vector(s.vector, m.install_entry(bios_slot(s.vector), s.routine));
  m.bios_timer_set();
}

void install_dos(Machine& m) {
  static constexpr Service kServices[] = {
      {0x1B, dos_ctrl_break},       {0x20, dos_terminate},      {0x21, dos_service},      {0x23, dos_break_exit},
      {0x24, dos_critical_default}, {0x27, dos_keep_interrupt}, {0x29, dos_fast_console},
  };
  for (const auto& s : kServices) m.set_vector(s.vector, m.install_entry(dos_slot(s.vector), s.routine));
}

}  // namespace

AssembledPc::AssembledPc(Backend& backend, const MachineConfig& config)
    : machine_(backend, config), dos_(std::make_unique<InstalledDos>(machine_)) {
  Machine& m = machine_;
  m.set_software(*dos_);
  dos_->state.major = config.dos_major;
  dos_->state.minor = config.dos_minor;
  install_bios(m);
  bios_reset(m);
  install_dos(m);
  memory_reset(m);
  // Until a program runs, its data area is the last 64 KB of conventional memory: free, and
  // far from the bottom of the arena where resident programs stay.
  Process& p = m.process();
  p.data_seg = static_cast<uint16_t>(std::max(memory_top(m), uint16_t{0x2000}) - 0x1000);
  p.psp = static_cast<uint16_t>(p.data_seg - 0x10);
  p.data_used = Machine::kTransferSize;
}

AssembledPc::~AssembledPc() = default;

}  // namespace pc
