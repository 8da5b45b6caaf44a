// Typed calls of the BIOS services. Each builds the registers and goes through the vector table,
// so a resident program that hooked the vector sees the call.
#pragma once

#include <cstdint>

#include "pc/machine/regs.h"

namespace pc {

class Machine;

struct VideoModeInfo {
  uint8_t mode;
  uint8_t columns;
  uint8_t page;
};
struct CursorInfo {
  uint8_t row;     // from 0, as the BIOS counts
  uint8_t column;  // from 0
  uint16_t shape;  // start line high, end line low; bit 5 of the start line hides the cursor
};

// Video service 10h.
void video_set_mode(Machine& m, uint8_t mode);                                  // 00h
void video_set_cursor_shape(Machine& m, uint16_t shape);                       // 01h
void video_set_cursor(Machine& m, uint8_t row, uint8_t column, uint8_t page = 0);  // 02h
CursorInfo video_get_cursor(Machine& m, uint8_t page = 0);                     // 03h
void video_scroll(Machine& m, bool up, uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right);                              // 06h / 07h
uint16_t video_read_cell(Machine& m, uint8_t page = 0);                        // 08h: attribute high
void video_write_char_attr(Machine& m, uint8_t ch, uint8_t attribute, uint16_t count, uint8_t page = 0);  // 09h
void video_write_char(Machine& m, uint8_t ch, uint16_t count, uint8_t page = 0);  // 0Ah
void video_set_border(Machine& m, uint8_t colour);                             // 0Bh
void video_teletype(Machine& m, uint8_t ch);                                   // 0Eh
VideoModeInfo video_get_mode(Machine& m);                                      // 0Fh
// FEh: the buffer a multitasking environment wants written instead of `hardware` (unchanged
// under a plain BIOS).
FarPtr video_shadow_buffer(Machine& m, FarPtr hardware);
// FFh: the environment copies `cells` cells from `first` in its shadow buffer to the display.
void video_update_shadow(Machine& m, FarPtr first, uint16_t cells);

// Keyboard service 16h. Key words hold the scan code in the high byte, ASCII in the low byte.
uint16_t kbd_read(Machine& m);                  // 00h, waits
bool kbd_check(Machine& m, uint16_t* key = nullptr);  // 01h, 1 when a key is waiting
uint8_t kbd_shift_flags(Machine& m);            // 02h
bool kbd_store(Machine& m, uint16_t key);       // 05h

// Printer service 17h; the result is the status byte.
uint8_t printer_print(Machine& m, uint16_t printer, uint8_t ch);  // 00h
uint8_t printer_init(Machine& m, uint16_t printer);               // 01h
uint8_t printer_status(Machine& m, uint16_t printer);             // 02h

uint16_t bios_equipment_word(Machine& m);                    // 11h
void bios_wait(Machine& m, uint32_t microseconds);           // 15h function 86h
uint32_t bios_ticks(Machine& m);                             // 1Ah function 00h

}  // namespace pc
