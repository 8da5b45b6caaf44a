// A test program that prints the words of its command line through DOS printer output (05h),
// as any program of the suite prints, then says how many characters it sent.
#include <string>

#include "pc/calls/dos_calls.h"
#include "pc/host/host_main.h"
#include "pc/machine/machine.h"

namespace {

int probe_main(pc::Machine& m) {
  uint16_t psp = m.process().psp;
  uint8_t n = m.mem().read8({psp, 0x80});
  std::string text;
  for (uint8_t i = 1; i < n; ++i) text += static_cast<char>(m.mem().read8({psp, static_cast<uint16_t>(0x81 + i)}));
  text += "\r\n";
  for (char c : text) pc::dos_print_char(m, static_cast<uint8_t>(c));
  pc::dos_print_string(m, ("sent " + std::to_string(text.size()) + "\r\n$").c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return pc::host::run_on_host(argc, argv, probe_main, pc::host::HostProgram{"print_probe", false});
}
