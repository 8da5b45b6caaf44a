// tel on the Linux terminal. A copy installed here stays only for the life of its process until
// the platform keeps residents between processes.
#include "pc/host/host_main.h"
#include "tools/tel/tel.h"

int main(int argc, char** argv) { return pc::host::run_on_host(argc, argv, tel::tel_main, pc::host::HostProgram{"tel", false}); }
