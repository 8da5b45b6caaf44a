// The way out of a program's own critical-error handler (interrupt 24h) that does not return to
// DOS: straight back to the program's DOS call, which then fails with AL = FFh and carry set.
#pragma once

namespace pc {

class Machine;

// For a program's own critical-error handler: do not return to DOS, go back to the program's call.
void critical_return_to_program(Machine& m);

}  // namespace pc
