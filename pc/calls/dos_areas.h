// Places in DOS's own memory that a program may read or write: under DOS 1, where free memory
// begins (a resident program moves it past itself).
#pragma once

#include "pc/machine/address_map.h"
#include "pc/machine/regs.h"

namespace pc {

// DOS 1 keeps the paragraph where free memory begins at offset 103h of its own segment, the
// segment that its interrupt 27h vector points into.
inline constexpr FarPtr kDos1FreeStart{kDosSeg, 0x0103};

}  // namespace pc
