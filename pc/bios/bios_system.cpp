// The smaller BIOS services: timer tick (08h) and time of day (1Ah), equipment (11h), memory
// size (12h), the wait of the system service (15h), printers (17h), and the power-on state.
#include <algorithm>

#include "pc/bios/bios.h"
#include "pc/machine/machine.h"

namespace pc {

namespace {
uint16_t printer_port(Machine& m, uint16_t printer) {
  return printer < 3 ? m.mem().read16(bios_data(static_cast<uint16_t>(bda::kPrinterPorts + 2 * printer))) : 0;
}
}  // namespace

void bios_reset(Machine& m) {
  Memory& mem = m.mem();
  const MachineConfig& cfg = m.config();
  bool mono = cfg.adapter == Adapter::monochrome;
  // Equipment: 3 printers, one diskette drive, initial video 80x25 colour (10b) or mono (11b).
  mem.write16(bios_data(bda::kEquipment), static_cast<uint16_t>(0xC000 | (mono ? 0x30 : 0x20) | 0x01));
  mem.write16(bios_data(bda::kMemorySizeKb), std::min<uint16_t>(cfg.memory_kb, 640));
  mem.write16(bios_data(bda::kPrinterPorts), 0x378);
  mem.write16(bios_data(bda::kPrinterPorts + 2), 0x278);
  mem.write16(bios_data(bda::kPrinterPorts + 4), 0x3BC);
  for (int i = 0; i < 3; ++i) mem.write8(bios_data(static_cast<uint16_t>(bda::kPrinterTimeouts + i)), 0x14);
  mem.write16(bios_data(bda::kKbdBufferStart), bda::kKbdBuffer);
  mem.write16(bios_data(bda::kKbdBufferLimit), bda::kKbdBufferEnd);
  mem.write16(bios_data(bda::kKbdHead), bda::kKbdBuffer);
  mem.write16(bios_data(bda::kKbdTail), bda::kKbdBuffer);
  mem.write32(bios_data(bda::kTimerTicks), cfg.start_ticks % kTicksPerDay);
  if (cfg.adapter == Adapter::enhanced_colour) {
    mem.write8(bios_data(bda::kEgaInfo), 0x60);        // bit 2 clear: no display-enable waits
    mem.write8(bios_data(bda::kEgaSwitches), 0x09);
    mem.write16(bios_data(bda::kCharHeight), 16);
    mem.write_far(bios_data(bda::kSavePointer), {kBiosRomSeg, 0xF000});
  }
  uint8_t mode = cfg.video_mode;
  if (mono) mode = 7;
  else if (mode > 3) mode = 3;
  bios_set_video_mode(m, mode);
}

void bios_beep(Machine& m) {
  m.out(0x43, 0xB6);
  m.out(0x42, 0x33);  // 0533h: about 896 Hz
  m.out(0x42, 0x05);
  uint8_t p61 = m.in(0x61);
  m.out(0x61, p61 | 0x03);
  m.wait_us(250000);
  m.out(0x61, p61);
}

void bios_timer_tick(Machine& m, Regs&, FarPtr) {
  FarPtr ticks_at = bios_data(bda::kTimerTicks);
  uint32_t ticks = m.mem().read32(ticks_at) + 1;
  if (ticks >= kTicksPerDay) {
    ticks = 0;
    m.mem().write8(bios_data(bda::kTimerOverflow), 1);
  }
  m.mem().write32(ticks_at, ticks);
  Regs user;
  m.int86(0x1C, user);
  m.out(0x20, 0x20);
}

void bios_time_of_day(Machine& m, Regs& r, FarPtr) {
  FarPtr ticks_at = bios_data(bda::kTimerTicks);
  switch (r.ah()) {
    case 0x00: { /* read the tick count */
      m.time_read();
      uint32_t ticks = m.mem().read32(ticks_at);
      static_assert(sizeof(ticks) == 4);
      r.cx = static_cast<uint16_t>(ticks >> 16);
      r.dx = static_cast<uint16_t>(ticks);
      r.set_al(m.mem().read8(bios_data(bda::kTimerOverflow)));
      m.mem().write8(bios_data(bda::kTimerOverflow), 0);
      break;
    }
    case 0x01: /* set the tick count */ m.mem().write32(ticks_at, (uint32_t{r.cx} << 16 | r.dx) % kTicksPerDay); break;
    default: break;
  }
}

void bios_equipment(Machine& m, Regs& r, FarPtr) { r.ax = m.mem().read16(bios_data(bda::kEquipment)); }

void bios_memory_size(Machine& m, Regs& r, FarPtr) { r.ax = m.mem().read16(bios_data(bda::kMemorySizeKb)); }

void bios_system(Machine& m, Regs& r, FarPtr) {
  if (r.ah() == 0x86) { /* wait CX:DX microseconds */
    m.wait_us(uint64_t{r.cx} << 16 | r.dx);
    r.set_carry(false);
    return;
  }
  r.set_ah(0x86);  // function not supported
  r.set_carry(true);
}

void bios_printer(Machine& m, Regs& r, FarPtr) {
  uint16_t printer = r.dx;
  if (printer_port(m, printer) == 0) {
    r.set_ah(0x01);  // no such printer: time-out
    return;
  }
  switch (r.ah()) {
    case 0x00: r.set_ah(m.backend().printer_write(printer, r.al())); break;
    case 0x01: r.set_ah(m.backend().printer_init(printer)); break;
    case 0x02: r.set_ah(m.backend().printer_status(printer)); break;
    default: break;
  }
}

}  // namespace pc
