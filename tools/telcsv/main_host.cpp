// telcsv on the Linux terminal.
#include <poll.h>

#include "pc/host/host_main.h"
#include "tools/telcsv/convert.h"

namespace {
// A pipe whose reader has closed it polls as an error, a socket as hung up.
bool standard_output_reader_gone() {
  pollfd p{1, POLLOUT, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP));
}
}  // namespace

int main(int argc, char** argv) {
  return pc::host::run_on_host(
      argc, argv, [](pc::Machine& m) { return telcsv::telcsv_main(m, standard_output_reader_gone); },
      pc::host::HostProgram{"telcsv", false});
}
