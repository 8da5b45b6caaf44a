// The configurator on a program file from outside: the block searched for, read, its fields
// loaded onto every screen and stored again.
#include "dkcfg/dkcfg.h"
#include "fuzz/headless_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz::HeadlessRig rig;
  auto& pc = rig.fresh({{"PROG.EXE", std::string_view(reinterpret_cast<const char*>(data), size)}});
  using namespace pc::keys;
  pc.keys({kPgDn, kPgDn, kPgDn, kPgDn, kPgUp, kEsc});
  rig.run(dkcfg::dkcfg_main, " -q PROG.EXE");
  return 0;
}
