// SPL on the Linux host. A copy that stays resident lives in the resident host, which keeps the
// machine-wide part of the PC between processes; so does every later run that finds it there.
// Runs that change nothing resident (help, errors, nothing to remove) run alone.
#include "resident_host/resident_run.h"
#include "resident_host/resident_programs.h"

int main(int argc, char** argv) {
  return pc::link::run_resident_program(argc, argv, residents::resident_programs(), pc::host::HostProgram{"spl", false},
                                        residents::resident_print_room());
}
