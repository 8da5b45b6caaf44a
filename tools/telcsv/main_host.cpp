// telcsv on the Linux terminal.
#include "pc/host/host_main.h"
#include "tools/telcsv/convert.h"

int main(int argc, char** argv) {
  return pc::host::run_on_host(argc, argv, telcsv::telcsv_main, pc::host::HostProgram{"telcsv", false});
}
