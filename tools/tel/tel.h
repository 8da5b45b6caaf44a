// tel, a stand-in for the resident phone directory TEL: installed, it keeps a copy of TEL.DAT in
// a directory area of the size the user gives and answers the EXTSTD presence and directory
// queries on interrupt 11h, so that the editor's saves reach it; run again, it looks names up
// in that copy, lists it, or removes itself.
#pragma once

#include <cstdint>

namespace pc {
class Machine;
}

namespace tel {

// The resident's memory block, at offset 0 of the segment the directory query gives.
namespace area {
inline constexpr uint16_t kEntry = 0x00;        // the interrupt 11h handler
inline constexpr uint16_t kSavedVector = 0x08;  // interrupt 11h before the stand-in
inline constexpr uint16_t kOwner = 0x0C;        // prefix segment of the resident
inline constexpr uint16_t kEndWord = 0x0E;      // offset just past the last record
inline constexpr uint16_t kAreaEnd = 0x10;      // offset of the end of the directory area
inline constexpr uint16_t kAreaStart = 0x20;    // the first record
}  // namespace area

inline constexpr uint32_t kDefaultAreaBytes = 40960;
inline constexpr uint32_t kLargestAreaBytes = 0x10000 - area::kAreaStart - 16;

// Exit status 0 when the command did its work, 2 for a command line it cannot use, 1 otherwise.
int tel_main(pc::Machine& m);

}  // namespace tel
