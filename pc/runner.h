// Runs a program on a machine: builds its prefix from the command tail, calls its main routine,
// and returns the exit code however the program ended.
#pragma once

#include <functional>
#include <string_view>

namespace pc {

class Machine;

using ProgramMain = std::function<int(Machine& m)>;

// `tail` is the command tail as DOS keeps it at offset 81h (the text after the program's name,
// with its leading blank), at most 126 bytes.
int run_program(Machine& m, const ProgramMain& main, std::string_view tail);

}  // namespace pc
