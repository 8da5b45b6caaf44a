// The entry of a program that changes the machine-wide part of the PC (a resident program's
// installer): while a resident host runs, or when this run would stay resident, the program
// runs on the host's machine and its text comes back here as ordinary terminal lines; else it
// runs alone on the terminal as every other program does.
#pragma once

#include "pc/host/host_main.h"
#include "pc/runner.h"

namespace pc::link {

int run_resident_program(int argc, char** argv, const ProgramMain& main, const host::HostProgram& info);

}  // namespace pc::link
