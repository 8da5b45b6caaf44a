// SPL, the resident print buffer: the program's entry on a machine.
#pragma once

#include "pc/machine/machine.h"

namespace spl {

// The installer's run (SPL [ss] [P=pp] or SPL ?). It never returns: it ends through DOS, staying
// resident with a new or resized copy, or normally; the exit code is always 0.
int spl_main(pc::Machine& m);

}  // namespace spl
