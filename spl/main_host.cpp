// SPL on the Linux host. A copy that stays resident lives in the resident host, which keeps the
// machine-wide part of the PC between processes; so does every later run that finds it there.
// Runs that change nothing resident (help, errors, nothing to remove) run alone.
#include <cstdio>
#include <cstring>

#include "resident_host/resident_run.h"
#include "resident_host/resident_programs.h"

int main(int argc, char** argv) {
  // The Linux words every tool answers. On the PC SPL knows only "?": --help (whose P would ask
  // for printer 1) would install a buffer, so these are answered here, before the PC runs.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("spl %s\n", DESK_VERSION);
    return 0;
  }
  char question[] = "?";
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) argv[1] = question;
  return pc::link::run_resident_program(argc, argv, residents::resident_programs(), pc::host::HostProgram{"spl", false},
                                        residents::resident_print_room());
}
