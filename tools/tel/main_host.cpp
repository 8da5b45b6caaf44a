// tel on the Linux terminal. An installed copy lives in the resident host, as a print buffer's
// does; find, list and remove then run there, against that copy. Runs that would change nothing
// resident (usage, nothing installed) run alone.
#include "resident_host/resident_run.h"
#include "resident_host/resident_programs.h"

int main(int argc, char** argv) {
  return pc::link::run_resident_program(argc, argv, residents::resident_programs(), pc::host::HostProgram{"tel", false},
                                        residents::resident_print_room());
}
