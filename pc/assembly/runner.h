// Runs a program on a machine: starts a process for it (prefix, memory, command tail), calls its
// main routine, and returns the exit code however the program ended. Programs run one after
// another on one machine; a program that stayed resident keeps its memory and its vectors.
#pragma once

#include <functional>
#include <string_view>

namespace pc {

class Machine;

using ProgramMain = std::function<int(Machine& m)>;

// What run_program returns when there was not memory enough to start the program (DOS has
// then shown "Program too big to fit in memory").
inline constexpr int kNotLoaded = -1;

// `tail` is the command tail as DOS keeps it at offset 81h (the text after the program's name,
// with its leading blank), at most 126 bytes.
int run_program(Machine& m, const ProgramMain& main, std::string_view tail);

}  // namespace pc
