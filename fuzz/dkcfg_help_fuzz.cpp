// The configurator's help reader on a DKCFG.HLP from outside, paged through from each screen's
// page. The program file is the configurator's own block in a file of 2 KB.
#include "dkcfg/dkcfg.h"
#include "dkcfg/own_block.h"
#include "fuzz/headless_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz::HeadlessRig rig;
  static const std::string program = [] {
    dkcfg::ConfigBlock b = dkcfg::read_own_block();
    std::string file(2048, '\0');
    file.replace(512, b.size(), reinterpret_cast<const char*>(b.data()), b.size());
    return file;
  }();
  auto& pc = rig.fresh(
      {{"PROG.EXE", program}, {"DKCFG.HLP", std::string_view(reinterpret_cast<const char*>(data), size)}});
  using namespace pc::keys;
  pc.keys({pc::keys::function_key(1), kPgDn, kPgDn, kPgUp, kEsc, kPgDn, pc::keys::function_key(1), kPgDn, kEsc, kEsc});
  rig.run(dkcfg::dkcfg_main, " -q PROG.EXE");
  return 0;
}
