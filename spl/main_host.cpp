// SPL on the Linux host. Until the host keeps residents between processes, only the transient
// part is of use here: help, errors and the status of the copy this process would install.
#include "pc/host/host_main.h"
#include "spl/spl.h"

int main(int argc, char** argv) { return pc::host::run_on_host(argc, argv, spl::spl_main, pc::host::HostProgram{"spl", false}); }
