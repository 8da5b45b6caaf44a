// The BIOS's service routines, each a thin decoder of registers over the machine's state.
#pragma once

#include "pc/service_header.h"

#include <cstdint>

#include "pc/machine/regs.h"

namespace pc {

class Machine;

void bios_timer_tick(Machine& m, Regs& r, FarPtr entry);     // interrupt 08h
void bios_keyboard_irq(Machine& m, Regs& r, FarPtr entry);   // interrupt 09h
void bios_video(Machine& m, Regs& r, FarPtr entry);          // interrupt 10h
void bios_equipment(Machine& m, Regs& r, FarPtr entry);      // interrupt 11h
void bios_memory_size(Machine& m, Regs& r, FarPtr entry);    // interrupt 12h
void bios_system(Machine& m, Regs& r, FarPtr entry);         // interrupt 15h (wait)
void bios_keyboard(Machine& m, Regs& r, FarPtr entry);       // interrupt 16h
void bios_printer(Machine& m, Regs& r, FarPtr entry);        // interrupt 17h
void bios_time_of_day(Machine& m, Regs& r, FarPtr entry);    // interrupt 1Ah

// Power-on state of the BIOS data area and display for the machine's adapter.
void bios_reset(Machine& m);
// Sets a video mode as function 00h does (the adapter may refuse it).
void bios_set_video_mode(Machine& m, uint8_t mode);
// Puts a key word into the BIOS key buffer; false when the buffer is full.
bool bios_enqueue_key(Machine& m, uint16_t key);
// The BIOS beep (bell): about 896 Hz for a quarter second.
void bios_beep(Machine& m);

}  // namespace pc
