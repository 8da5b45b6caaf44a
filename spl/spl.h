// SPL, the resident print buffer: the program's entry on a machine.
#pragma once

#include "pc/machine/machine.h"

namespace spl {

// The installer's run (SPL [ss] [P=pp] or SPL ?). It never returns: it ends through DOS, staying
// resident with a new or resized copy, or normally; the exit code is always 0.
int spl_main(pc::Machine& m);

// How many print calls (17h 00h) for `printer` the copy serving it stores at once, each answered
// as the one before; 0 when no copy of ours takes them (or its ring is full).
uint32_t ring_room(pc::Machine& m, uint16_t printer);

}  // namespace spl
