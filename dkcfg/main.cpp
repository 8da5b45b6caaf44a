// dkcfg on the Linux terminal.
#include "dkcfg/dkcfg.h"
#include "pc/host/host_main.h"

int main(int argc, char** argv) {
  return pc::host::run_on_host(argc, argv, dkcfg::dkcfg_main,
                               pc::host::HostProgram{"dkcfg", true, true, pc::host::PathWords::files});
}
