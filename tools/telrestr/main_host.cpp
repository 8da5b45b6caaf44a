// telrestr on the Linux terminal.
#include "pc/host/host_main.h"
#include "tools/telrestr/telrestr.h"

int main(int argc, char** argv) {
  return pc::host::run_on_host(argc, argv, telrestr::telrestr_main, pc::host::HostProgram{"telrestr", false});
}
