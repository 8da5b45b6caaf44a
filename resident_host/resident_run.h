// The entry of a program that changes the machine-wide part of the PC (a resident program's
// installer): while a resident host runs, or when this run would stay resident, the program
// runs on the host's machine, in the folder it was typed in, and its text comes back here as
// ordinary terminal lines; else it runs alone on the terminal as every other program does.
#pragma once

#include "pc/host/host_main.h"
#include "resident_host/resident_host.h"

namespace pc::link {

// Runs the program `info.name` of `programs`, the table a host started here runs its programs
// from: every resident program of the suite, so that one host serves them all.
// `room` tells a host started here the room of its print buffers.
int run_resident_program(int argc, char** argv, const Programs& programs, const host::HostProgram& info,
                         const PrintRoom& room = {});

}  // namespace pc::link
