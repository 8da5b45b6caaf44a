// TELedit, the phone directory editor: its entry on the virtual PC.
#pragma once

namespace pc {
class Machine;
}

namespace teledit {

// Runs the editor with the command tail of the current process; the exit status (0, 7 or 255).
int teledit_main(pc::Machine& m);

}  // namespace teledit
