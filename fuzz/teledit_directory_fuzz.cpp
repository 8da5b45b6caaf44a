// The editor on a TEL.DAT from outside: loaded, listed and searched, an entry opened.
#include "fuzz/headless_rig.h"
#include "teledit/teledit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz::HeadlessRig rig;
  auto& pc = rig.fresh({{"TEL.DAT", std::string_view(reinterpret_cast<const char*>(data), size)}});
  using namespace pc::keys;
  pc.key(kEnter);  // past the title
  pc.type("l");    // the listing
  pc.keys({kPgDn, kEsc});
  pc.type("s");
  pc.keys({kEnter, kEsc, kEsc});
  pc.type("q");
  rig.run(teledit::teledit_main, "");
  return 0;
}
