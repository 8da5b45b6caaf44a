// The answers of the command-line convention from a tool that runs on the virtual PC: through
// DOS, on its standard output and error, in lines ended by CR LF.
#pragma once

#include "tools/command_line/command_line.h"

namespace pc {
class Machine;
}

namespace tool_command_line {

// Writes `answer`'s texts and returns its exit status.
int tell_on_pc(pc::Machine& m, const Answer& answer);

}  // namespace tool_command_line
