// A resident copy of the print buffer as it lies in memory: its code area (saved vectors and
// handler entries) and, 42h paragraphs further on, its SpoolBlock with the ring. Every offset is
// fixed: other copies, the installer and control programs read and write them in a resident copy.
// All of a copy's state is here, in the machine's memory; nothing of it lives in C++ objects.
#pragma once

#include <cstdint>

#include "pc/machine/memory.h"
#include "pc/machine/regs.h"

namespace spl {

struct Byte {
  uint16_t offset;
};
struct Word {
  uint16_t offset;
};

// The code area, from its start (offset 100h of the program segment prefix).
namespace code {
inline constexpr uint16_t kSavedTimer = 0x00;     // previous interrupt 08h vector
inline constexpr uint16_t kSavedKeyboard = 0x04;  // previous interrupt 09h vector
inline constexpr uint16_t kSavedPrinter = 0x08;   // previous interrupt 17h vector
inline constexpr uint16_t kPrinterEntry = 0x0C;   // its first word tells a copy of this program
inline constexpr uint16_t kTimerEntry = 0x11;
inline constexpr uint16_t kKeyboardEntry = 0x16;
inline constexpr uint16_t kBytes = 0x420;         // 1056 bytes, 42h paragraphs
inline constexpr uint16_t kParagraphs = kBytes / 16;
inline constexpr uint16_t kFromPrefix = 0x10;     // paragraphs from the prefix to the code area
}  // namespace code

// The SpoolBlock, from the start of the data area.
namespace block {
inline constexpr Word kEndParagraph{0x02};    // first paragraph after the copy's memory
inline constexpr Word kPortAddress{0x08};     // I/O port of the printer, from the BIOS data area
inline constexpr Word kPrinterIndex{0x0A};    // printer number - 1; calls with another DX pass on
inline constexpr Word kNextCopy{0x0C};        // data segment of the next copy; 0: the last
inline constexpr Byte kSpoolState{0x0E};      // 0 nothing waiting, 1 characters waiting, 2 full
inline constexpr Byte kFeeding{0x0F};         // 1 while the timer handler feeds the printer
inline constexpr Byte kDosMajor{0x10};        // at installation; 0 for DOS 1
inline constexpr Byte kUnused1{0x11};         // 1, not used
inline constexpr Byte kUnused2{0x12};         // 1, not used
inline constexpr Byte kInstallFlags{0x13};    // bit 0: no size on the command line
inline constexpr Word kDocMark{0x14};         // ring position of the form feed that began the document
inline constexpr Word kPageMark{0x16};        // ring position of the last form feed sent
inline constexpr Word kOutPos{0x18};          // next character to print
inline constexpr Word kInPos{0x1A};           // where the next character is stored
inline constexpr Byte kDocMarkValid{0x1C};    // 0 once new text has overwritten the document mark
inline constexpr Byte kPageMarkValid{0x1D};
inline constexpr Byte kPauseState{0x1E};      // 0 running, 1 paused on request, 2 waiting after an error
inline constexpr Byte kErrorWait{0x1F};       // ticks left before printing resumes after an error
inline constexpr Byte kBufferingOn{0x20};     // 0: switched off, calls pass to the previous handler
inline constexpr Word kPollsPerChar{0x21};    // status requests per character before a pass gives up
inline constexpr Byte kDeferredKeys{0x23};    // hot keys met while feeding: bit 0 new document, bit 1 clear
inline constexpr uint16_t kIdentification = 0x24;  // 135 bytes, no terminator
inline constexpr uint16_t kIdentificationBytes = 135;
inline constexpr uint16_t kStatusText = 0xAB;      // 81 bytes: the installer's three lines and "$"
inline constexpr uint16_t kStatusTextBytes = 81;
inline constexpr uint16_t kMessage = 0xFC;         // 55 bytes: an installer message
inline constexpr uint16_t kMessageBytes = 55;
inline constexpr Word kBufferSize{0x133};     // ring size in bytes, 1024 to 63488
inline constexpr uint16_t kRing = 0x135;
}  // namespace block

// The state bits of `deferred_keys`.
inline constexpr uint8_t kDeferredNewDocument = 0x01, kDeferredClear = 0x02;

// Bytes a copy keeps from its prefix besides the ring: 256 of prefix, the code area and the
// SpoolBlock before the ring, rounded up to a paragraph.
inline constexpr uint16_t kResidentBytesBesideRing = 1632;
static_assert((0x100 + code::kBytes + block::kRing + 15) / 16 * 16 == kResidentBytesBesideRing);

// One copy in memory, named by its data segment.
class Spool {
 public:
  Spool(pc::Memory& mem, uint16_t data_seg) : mem_(&mem), data_seg_(data_seg) {}
  // The copy whose handler entry at `entry_offset` of its code area was entered at `entry`.
  static Spool from_entry(pc::Memory& mem, pc::FarPtr entry, uint16_t entry_offset) {
    return {mem, static_cast<uint16_t>(((entry.linear() - entry_offset) >> 4) + code::kParagraphs)};
  }

  uint16_t data_seg() const { return data_seg_; }
  uint16_t code_seg() const { return static_cast<uint16_t>(data_seg_ - code::kParagraphs); }
  uint16_t psp() const { return static_cast<uint16_t>(code_seg() - code::kFromPrefix); }
  pc::FarPtr at(uint16_t offset) const { return {data_seg_, offset}; }
  pc::FarPtr code_at(uint16_t offset) const { return {code_seg(), offset}; }

  uint8_t get(Byte f) const { return mem_->read8(at(f.offset)); }
  uint16_t get(Word f) const { return mem_->read16(at(f.offset)); }
  void set(Byte f, uint8_t v) { mem_->write8(at(f.offset), v); }
  void set(Word f, uint16_t v) { mem_->write16(at(f.offset), v); }
  pc::FarPtr saved_vector(uint16_t code_offset) const { return mem_->read_far(code_at(code_offset)); }

  uint8_t ring(uint16_t pos) const { return mem_->read8(at(static_cast<uint16_t>(block::kRing + pos))); }
  void set_ring(uint16_t pos, uint8_t ch) { mem_->write8(at(static_cast<uint16_t>(block::kRing + pos)), ch); }
  // The position after `pos`, wrapping at the end of the ring.
  uint16_t after(uint16_t pos) const { return static_cast<uint16_t>(pos + 1 >= get(block::kBufferSize) ? 0 : pos + 1); }

 private:
  pc::Memory* mem_;
  uint16_t data_seg_;
};

}  // namespace spl
