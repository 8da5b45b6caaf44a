// The document viewer's main routine: start-up, the topic menu, and the exit.
#pragma once

#include "pc/machine/machine.h"

namespace pageman {

// Runs the viewer on the document named in the command tail; ends the program through DOS.
int pageman_main(pc::Machine& m);

}  // namespace pageman
