// The status byte of a parallel printer as the BIOS printer service (interrupt 17h) reports it in
// AH: its bits, and the whole states a port shows. Every printer of the suite (virtual, on Linux,
// behind the print buffer) answers with these, and every program reads them.
#pragma once

#include <cstdint>

namespace pc::printer_bits {

inline constexpr uint8_t kNotBusy = 0x80, kAcknowledge = 0x40, kPaperOut = 0x20, kSelected = 0x10, kIoError = 0x08,
                         kTimeOut = 0x01;

inline constexpr uint8_t kReady = kNotBusy | kSelected;                // 90h
inline constexpr uint8_t kReadyNoPaper = kReady | kPaperOut;           // B0h: some ports say so while ready
inline constexpr uint8_t kBusy = kSelected;                            // 10h
inline constexpr uint8_t kOutOfPaper = kPaperOut | kSelected | kIoError;  // 38h
inline constexpr uint8_t kOffLine = kIoError;                          // 08h: not selected
inline constexpr uint8_t kFault = kSelected | kIoError;                // 18h: selected, failing
// Bits a print call answers with when its character was not taken (time-out, I/O error), so
// that every caller offers the character again.
inline constexpr uint8_t kNotTaken = kTimeOut | kIoError;              // 09h

}  // namespace pc::printer_bits
