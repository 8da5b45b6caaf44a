// Where things lie in the address space: fixed segments and the BIOS data area's fields.
#pragma once

#include <cstdint>

#include "pc/machine/regs.h"

namespace pc {

// Segments of the machine's regions.
inline constexpr uint16_t kVectorTableSeg = 0x0000;   // 256 far pointers
inline constexpr uint16_t kBiosDataSeg = 0x0040;      // BIOS data area
inline constexpr uint16_t kDosSeg = 0x0070;           // DOS's own segment: its entries and data
inline constexpr uint16_t kArenaStartSeg = 0x0100;    // first paragraph of the memory arena
inline constexpr uint16_t kShadowVideoSeg = 0xA000;   // a multitasking environment's shadow buffer
inline constexpr uint16_t kMonoVideoSeg = 0xB000;     // display memory of the monochrome adapter
inline constexpr uint16_t kColourVideoSeg = 0xB800;   // display memory of the colour adapter
inline constexpr uint16_t kBiosRomSeg = 0xF000;       // BIOS entries; model byte at FFFEh
inline constexpr uint16_t kMemoryTopSeg = 0xA000;     // first paragraph past conventional memory

inline constexpr uint16_t kModelByteOffset = 0xFFFE;
inline constexpr uint8_t kModelPc = 0xFF;

// BIOS data area, offsets in segment 0040h.
namespace bda {
inline constexpr uint16_t kPrinterPorts = 0x0008;     // three words: LPT1..LPT3 base ports
inline constexpr uint16_t kExtendedSeg = 0x000E;      // word (the print buffer chains its copies here)
inline constexpr uint16_t kEquipment = 0x0010;        // equipment word
inline constexpr uint16_t kMemorySizeKb = 0x0013;
inline constexpr uint16_t kKbdFlags =
    0x0017;         // 80 Ins, 40 Caps, 20 Num, 10 Scroll, 08 Alt, 04 Ctrl, 02 LShift, 01 RShift
inline constexpr uint16_t kKbdFlags2 = 0x0018;
inline constexpr uint16_t kKbdHead = 0x001A;          // offset of the next key to take
inline constexpr uint16_t kKbdTail = 0x001C;          // offset where the next key is put
inline constexpr uint16_t kKbdBuffer = 0x001E;        // 16 words, up to 003Dh
inline constexpr uint16_t kKbdBufferEnd = 0x003E;
inline constexpr uint16_t kVideoMode = 0x0049;
inline constexpr uint16_t kVideoColumns = 0x004A;     // word
inline constexpr uint16_t kVideoPageSize = 0x004C;    // word
inline constexpr uint16_t kVideoPageStart = 0x004E;   // word
inline constexpr uint16_t kCursorPos = 0x0050;        // 8 words, column in low byte, row in high byte
inline constexpr uint16_t kCursorShape = 0x0060;      // word: end line low, start line high
inline constexpr uint16_t kActivePage = 0x0062;
inline constexpr uint16_t kCrtcPort = 0x0063;         // word: 3D4h colour, 3B4h monochrome
inline constexpr uint16_t kModeControl = 0x0065;
inline constexpr uint16_t kPalette = 0x0066;          // border / background colour
inline constexpr uint16_t kTimerTicks = 0x006C;       // dword, ticks since midnight
inline constexpr uint16_t kTimerOverflow = 0x0070;    // set when the count passes midnight
inline constexpr uint16_t kPrinterTimeouts = 0x0078;  // three bytes
inline constexpr uint16_t kKbdBufferStart = 0x0080;   // word: 001Eh
inline constexpr uint16_t kKbdBufferLimit = 0x0082;   // word: 003Eh
inline constexpr uint16_t kRowsMinusOne = 0x0084;     // enhanced adapter
inline constexpr uint16_t kCharHeight = 0x0085;       // word, enhanced adapter
inline constexpr uint16_t kEgaInfo = 0x0087;          // bit 2: the BIOS waits for display enable
inline constexpr uint16_t kEgaSwitches = 0x0088;
inline constexpr uint16_t kSavePointer = 0x00A8;      // dword, nonzero on an enhanced adapter
}  // namespace bda

constexpr FarPtr bios_data(uint16_t offset) { return {kBiosDataSeg, offset}; }
constexpr FarPtr vector_slot(uint8_t n) { return {kVectorTableSeg, static_cast<uint16_t>(n * 4)}; }

// The 18.2 Hz timer: 1193180 / 65536 ticks a second.
inline constexpr uint64_t kPitHz = 1193180;
// Rounded up, so that the tick is complete at the microsecond given.
constexpr uint64_t ticks_to_us(uint64_t ticks) { return (ticks * 65536ull * 1000000ull + kPitHz - 1) / kPitHz; }
constexpr uint64_t us_to_ticks(uint64_t us) { return us * kPitHz / (65536ull * 1000000ull); }
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

}  // namespace pc
