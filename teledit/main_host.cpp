// teledit on the Linux terminal.
#include "pc/host/host_main.h"
#include "teledit/teledit.h"

int main(int argc, char** argv) {
  return pc::host::run_on_host(argc, argv, teledit::teledit_main, pc::host::HostProgram{"teledit", true});
}
